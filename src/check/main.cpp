#include <cstdio>

#include "check/check_run.h"

int main(int argc, char* argv[])
{
    return run_checker(argc, argv, stdout, stderr);
}
