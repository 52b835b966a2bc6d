// tatamix-admin export is kExportCommand (admin_command.h): it runs the export component on the
// member table's export view with the program's settings and file naming (and a filter in
// the table's expression language, as the filter commands set one), and says which file it
// wrote.
#pragma once

#include "admin/admin_command.h"
