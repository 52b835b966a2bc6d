// What the class, attendance and checkin commands share: their options read, today's date
// and time, and a presence as JSON.
#pragma once

#include <string>

#include "admin/admin_command.h"
#include "club/presence_register.h"

namespace admin::attendance {

// "--member RECNO" as a record number; UsageError otherwise.
int32_t MemberOption(const std::string& text);
// "YYYY-MM-DD" as "yyyymmdd"; UsageError otherwise.
std::string DateOption(const std::string& text, const char* option = "--date");
// Today as "yyyymmdd" and the time as "HH:MM", local time.
std::string Today();
std::string TimeNow();
// {"row":…,"member":…,"name":…,"class":…,"date":"YYYY-MM-DD","time":…}
std::string PresenceJson(int codePage, const club::PresenceRow& row);
// "yyyymmdd" as "YYYY-MM-DD" in quotes, or null.
std::string DateJson(const std::string& yyyymmdd);

}  // namespace admin::attendance
