#include "cabinet/CabinetConsole.h"

#include <iostream>

namespace rigforge
{
void cabinetConsoleLine (const std::string& line)
{
    std::cout << line << std::endl;
}

void cabinetErrorLine (const std::string& line)
{
    std::cerr << line << std::endl;
}
} // namespace rigforge
