// What the dataset exporter needs from a dataset: its fields, a forward walk, the current
// record's values, and a way to come back to where it was. Texts are ANSI (code page 1252).
#pragma once

#include <string>

#include "exports/export_types.h"

namespace exports {

struct SourceField {
  std::string fieldName;
  std::string displayName;  // empty when the field has none of its own
  FieldType kind = FieldType::Unknown;
  int size = 0;  // characters, for the string kinds
  bool visible = true;
};

class RecordSource {
 public:
  virtual ~RecordSource() = default;

  virtual bool Active() const = 0;
  virtual int FieldCount() const = 0;
  virtual SourceField FieldAt(int index) const = 0;  // 0 <= index < FieldCount()

  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;

  // The current record's value of field `index`.
  virtual bool IsNull(int index) const = 0;
  virtual std::string AsString(int index) const = 0;     // the string kinds' value
  virtual std::string DisplayText(int index) const = 0;  // as the dataset shows it; empty when null
  virtual bool AsBoolean(int index) const = 0;

  // Around a run: remember the current record and stop the controls from following;
  // afterwards go back to it, forget it and let the controls follow again.
  virtual void MarkPosition() = 0;
  virtual void ReturnToMark() = 0;
};

}  // namespace exports
