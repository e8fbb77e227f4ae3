// zandrel-check as a whole: the command line, the scene read by the
// converter's own two passes, the report and the exit status.
#pragma once

#include <cstdio>
#include <vector>

#include "check/findings/findings.h"

// argv as the command line gives it. Returns 0 when the scene gives no
// warning, 1 when it gives one or more, 2 when it cannot be checked. The
// findings printed are also kept in `printed`, when given, as data.
int run_checker(int argc, char* argv[], std::FILE* out, std::FILE* err, std::vector<finding>* printed = nullptr);
