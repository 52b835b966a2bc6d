// A dBase III table with memos written by python3-dbf (version 0x83, a language driver set,
// so it opens at level 4): after tatamix-admin add, python3-dbf still reads every memo.
#include <gtest/gtest.h>

#include <fstream>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
using admin_test::RunProgram;

const char* kWrite = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1], 'NOM C(20); NOTES M', dbf_type='db3', codepage='cp1252')
t.open(mode=dbf.READ_WRITE)
t.append(('Dupré', 'Une note'))
t.append(('Ève', 'x' * 510))
t.close()
)PY";

// One line per record: the name, a TAB and the memo with its line breaks shown as \n.
const char* kRead = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(mode=dbf.READ_ONLY)
for r in t:
    print(r.nom.rstrip() + '\t' + r.notes.replace('\r', '\\r').replace('\n', '\\n'))
t.close()
)PY";

TEST(DbaseThreeMemo, PythonDbfReadsTheMemoThatAddWrote) {
  if (!admin_test::PythonHas("dbf")) GTEST_SKIP() << "/usr/bin/python3 has no dbf (python3-dbf)";
  testing_support::TempDir dir;
  const auto table = dir / "db3.dbf";
  std::ofstream(dir / "write.py") << kWrite;
  std::ofstream(dir / "read.py") << kRead;
  auto write = RunProgram("/usr/bin/python3", {(dir / "write.py").string(), table.string()}, dir / "python.err");
  ASSERT_EQ(write.status, 0) << write.err;

  const std::string longer = std::string(600, 'y') + "\r\nfin";
  for (const std::string& note : {std::string("ajouté par Tatamix"), longer}) {
    auto add = Admin({"add", "--table", table.string(), "NOM=Tatamix", "NOTES=" + note}, dir.path());
    ASSERT_EQ(add.status, 0) << add.err;
  }
  auto read = RunProgram("/usr/bin/python3", {(dir / "read.py").string(), table.string()}, dir / "python.err");
  ASSERT_EQ(read.status, 0) << read.err;
  const std::vector<std::string> expected = {
      "Dupré\tUne note",
      "Ève\t" + std::string(510, 'x'),
      "Tatamix\tajouté par Tatamix",
      "Tatamix\t" + std::string(600, 'y') + "\\r\\nfin",
  };
  EXPECT_EQ(Lines(read.out), expected);

  // And the program reads back what it wrote.
  auto dump = Admin({"dump", "--table", table.string()}, dir.path());
  ASSERT_EQ(dump.status, 0) << dump.err;
  ASSERT_EQ(Lines(dump.out).size(), 4u);
  EXPECT_NE(Lines(dump.out)[2].find(R"("NOTES":"ajouté par Tatamix")"), std::string::npos) << dump.out;
}

}  // namespace
