/*
 * Hands the command line to startup::RunEntryPoint and returns its answer as the exit code.
 */
#include "startup/entry_point.h"

int main(int argc, char** argv) { return startup::RunEntryPoint(argc, argv); }
