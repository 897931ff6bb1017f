#include "startup/Startup.h"

int main(int argc, char** argv)
{
    return dorvanik::runProgram(argc, argv);
}
