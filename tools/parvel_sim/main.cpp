// parvel-sim: the sim runner's entry point; the command is a library
// (tools/parvel_sim/sim_cli.h) that the tests can drive.
#include <string>
#include <vector>

#include "tools/parvel_sim/sim_cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return parvelsim::RunParvelSim(args);
}
