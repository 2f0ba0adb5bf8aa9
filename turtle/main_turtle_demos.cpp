/*
 * Hands the demonstration menu and the command line to RunStandalone, returning its result.
 */
#include "turtle/turtle_demos.h"
#include "platform/launch/run.h"

int main(int argc, char** argv) { return pc89::RunStandalone("turtle_demos", turtle_demos::Main, argc, argv); }
