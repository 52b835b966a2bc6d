// tatamix-admin dump against pgdbf (an independent dBase reader in C) and dump_floor (one
// pread per record), on one generated member table, in the same run:
//   all       every field of every record to stdout: dump --record-order | pgdbf | floor all
//   pupilles  CATEGORIE='Pupilles': dump --filter | pgdbf | mawk | floor filter
//   surname   every record in surname order: dump (tag NOM) | pgdbf | sort | floor sort
//   reindex   the member index rebuilt: reindex | pgdbf | sort | floor sort (read and sort)
// Each job runs five times, the tools in turn, after one pass that warms the page cache;
// pgdbf converts from code page 850 to UTF-8 as dump does. The medians, tatamix-admin's
// peak resident memory and the ratios are printed with the targets (the memory target is
// the every-field job's; an index walk also counts the index pages it has mapped). The
// table has the member schema with every field filled but the memos, which stay empty
// because pgdbf cannot read a memo file that holds any.
// Run: build/bench/bench/admin/dump_bench [--members N] [--runs R] [--admin PATH]
//      (default 100000 members, 5 runs, the tatamix-admin built beside it)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "members/member_schema.h"
#include "platform/codepage.h"
#include "platform/regional.h"
#include "support/generated_members.h"

extern char** environ;

namespace {

struct Timing {
  double seconds = 0;
  long maxRssKb = 0;
  int status = -1;
};

// Runs `argv` (or `sh -c` for a pipeline) with its output thrown away.
Timing Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Timing t;
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return t;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.maxRssKb = usage.ru_maxrss;
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  posix_spawn_file_actions_destroy(&actions);
  return t;
}

struct Tool {
  const char* name;
  std::vector<std::string> argv;
  std::vector<Timing> runs;
  double Median() {
    std::vector<double> s;
    for (const Timing& t : runs) s.push_back(t.seconds);
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[s.size() / 2];
  }
  long MaxRssMb() {
    long kb = 0;
    for (const Timing& t : runs) kb = std::max(kb, t.maxRssKb);
    return kb / 1024;
  }
};

struct Job {
  const char* name;
  std::vector<Tool> tools;  // tatamix-admin, pgdbf, floor
  double floorTarget;       // tatamix-admin within this many times the floor
  bool pgdbfTarget;         // tatamix-admin at most pgdbf's time, in under 32 MB
  long residentTargetMb = 0;  // tatamix-admin's peak memory at most this (0: none)
};

bool HasProgram(const char* name) {
  std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int members = 100000, runs = 5;
  std::string admin = TATAMIX_ADMIN;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--members") == 0) members = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--admin") == 0) admin = argv[i + 1];  // another build, for a before/after
    if (std::strcmp(argv[i], "--make") == 0) {  // only the table, into a new folder, for profiling
      std::filesystem::create_directories(argv[i + 1]);
      bench_support::WriteFilledMembers(argv[i + 1], members);
      return 0;
    }
  }
  bench_support::ScratchFolder scratch("tatamix_dump_bench_");
  const std::filesystem::path folder = scratch.path();
  std::printf("generating %d members in %s ...\n", members, folder.c_str());
  std::fflush(stdout);
  // Generated in a child: a spawned program's peak memory counts its parent's at the
  // spawn, which must stay small for the figures to be the tools' own.
  pid_t maker = fork();
  if (maker == 0) {
    bench_support::WriteFilledMembers(folder, members);
    _exit(0);
  }
  int made = -1;
  waitpid(maker, &made, 0);
  if (maker < 0 || !WIFEXITED(made) || WEXITSTATUS(made) != 0) {
    std::fprintf(stderr, "generating the table failed\n");
    return 1;
  }
  const std::string data = folder.string(), table = (folder / members::kMemberTableFile).string();
  const std::string memo = (folder / members::kMemberMemoFile).string();
  const std::string floor = DUMP_FLOOR;
  const bool pgdbf = HasProgram("pgdbf");
  if (!pgdbf) std::printf("pgdbf is not installed (apt-get install pgdbf): its column stays empty\n");
  auto shell = [](std::string line) { return std::vector<std::string>{"sh", "-c", line}; };

  std::vector<Job> jobs = {
      {"all",
       {{"tatamix-admin", {admin, "dump", "--data", data, "--record-order"}, {}},
        {"pgdbf", {"pgdbf", "-s", "cp850", "-m", memo, table}, {}},
        {"floor", {floor, table, "all"}, {}}},
       3.0,
       true},
      {"pupilles",
       {{"tatamix-admin", {admin, "dump", "--data", data, "--filter", "CATEGORIE='Pupilles'"}, {}},
        {"pgdbf", shell("pgdbf -s cp850 -m '" + memo + "' '" + table + "' | mawk -F'\\t' '$30 == \"Pupilles\"'"), {}},
        {"floor", {floor, table, "filter", "Pupilles"}, {}}},
       1.5,
       false,
       32},
      {"surname",
       {{"tatamix-admin", {admin, "dump", "--data", data}, {}},
        {"pgdbf", shell("pgdbf -s cp850 -m '" + memo + "' '" + table + "' | LC_ALL=C sort"), {}},
        {"floor", {floor, table, "sort"}, {}}},
       4.0,
       false,
       32},
      {"reindex",
       {{"tatamix-admin", {admin, "reindex", "--data", data}, {}},
        {"pgdbf", shell("pgdbf -s cp850 -m '" + memo + "' '" + table + "' | LC_ALL=C sort"), {}},
        {"floor", {floor, table, "sort"}, {}}},
       1.2,
       false,
       64},
  };
  for (int pass = 0; pass <= runs; ++pass) {  // pass 0 warms up and is not counted
    for (Job& job : jobs) {
      for (Tool& tool : job.tools) {
        if (!pgdbf && std::strcmp(tool.name, "pgdbf") == 0) continue;
        Timing t = Run(tool.argv);
        if (t.status != 0) {
          std::fprintf(stderr, "%s failed (%s, status %d)\n", tool.name, job.name, t.status);
          return 1;
        }
        if (pass > 0) tool.runs.push_back(t);
      }
    }
  }

  std::printf("\n%d members, medians of %d runs\n", members, runs);
  std::printf("%-9s %14s %9s %10s %10s %14s %13s  %s\n", "job", "tatamix-admin", "resident", "pgdbf", "floor",
              "tatamix/floor", "tatamix/pgdbf", "targets");
  bool met = true;
  for (Job& job : jobs) {
    double ours = job.tools[0].Median(), other = job.tools[1].Median(), least = job.tools[2].Median();
    long rss = job.tools[0].MaxRssMb();
    double toFloor = least > 0 ? ours / least : 0, toPgdbf = other > 0 ? ours / other : 0;
    bool ok = toFloor <= job.floorTarget && (!job.pgdbfTarget || (rss < 32 && (!pgdbf || toPgdbf <= 1.0))) &&
              (job.residentTargetMb == 0 || rss <= job.residentTargetMb);
    met = met && ok;
    char resident[32] = "";
    if (job.residentTargetMb > 0) std::snprintf(resident, sizeof resident, ", <= %ld MB", job.residentTargetMb);
    char targets[128];
    std::snprintf(targets, sizeof targets, "%s: <= %.1fx floor%s%s", ok ? "met" : "MISSED", job.floorTarget,
                  job.pgdbfTarget ? ", <= pgdbf, < 32 MB" : "", resident);
    std::printf("%-9s %12.3f s %6ld MB %8.3f s %8.3f s %13.2fx %12.2fx  %s\n", job.name, ours, rss, other, least,
                toFloor, toPgdbf, targets);
  }
  return met ? 0 : 3;
}
