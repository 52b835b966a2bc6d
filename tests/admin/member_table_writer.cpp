// A second workstation for the concurrency tests: appends a member, then changes the surname
// (the index key) and first name of an earlier one, over and over, until a stop file appears.
// Each member carries its number in ADRESSE ("id=N"); after every posted append the count of
// members posted and of edits made is written to the progress file, put in place by rename
// so a reader never sees half of it.
//     member_table_writer DATA_FOLDER PROGRESS_FILE STOP_FILE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "dbf/dataset/dbf_dataset.h"
#include "members/member_views.h"
#include "platform/file.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: member_table_writer DATA_FOLDER PROGRESS_FILE STOP_FILE\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1], progress = argv[2], stop = argv[3];
  try {
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, folder);
    view.Open();
    std::mt19937 random(7);
    long appended = 0, edits = 0;
    while (!std::filesystem::exists(stop)) {
      view.Append();
      view.FieldByName("NOM").SetText("W" + std::to_string(appended));
      view.FieldByName("ADRESSE").SetText("id=" + std::to_string(appended));
      view.FieldByName("RESULTATS").SetText(std::string(100 + appended % 900, 'r'));
      view.Post();
      ++appended;
      {
        const std::filesystem::path temp = progress.string() + ".new";
        std::ofstream(temp) << appended << " " << edits << "\n";
        std::filesystem::rename(temp, progress);
      }
      // An edit is refused at once while a backup holds the records: it waits for the next turn.
      try {
        view.First();
        view.MoveBy(static_cast<int>(random() % static_cast<unsigned>(appended)));
        view.Edit();
        view.FieldByName("NOM").SetText("E" + std::to_string(random() % 100000));
        view.FieldByName("PRENOM").SetText("edit " + std::to_string(edits));
        view.FieldByName("CONTACTS").SetText(std::string(50 + edits % 500, 'c'));
        view.Post();
        ++edits;
        platform::SleepMs(1);  // a pace that keeps the table small enough to check twenty times
      } catch (const std::exception&) {
        if (view.State() != data::DataSetState::Browse) view.Cancel();
        platform::SleepMs(1);
      }
    }
    std::ofstream(progress) << appended << " " << edits << "\n";
  } catch (const std::exception& e) {
    std::fprintf(stderr, "member_table_writer: %s\n", e.what());
    return 1;
  }
  return 0;
}
