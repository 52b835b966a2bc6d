// Invented members for trying the program out: French-looking names of nobody in
// particular, every field filled plausibly, memos, and a small JPEG photo for some.
#pragma once

#include <functional>

#include <cstdint>
#include <string>

#include "dbf/dbf_file.h"

namespace admin {

// Appends `count` members to a member table (same `seed`, same members).
// `appended(n)` after each of them.
void AppendDemoMembers(dbf::DbfFile& table, int count, uint32_t seed, const std::function<void(int)>& appended = {});

// A small valid JPEG picture (a head-and-shoulders silhouette), tinted by `variant`.
std::string DemoPhotoJpeg(int variant);

}  // namespace admin
