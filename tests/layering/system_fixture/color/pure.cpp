// pure colour code that reaches for the system
#include <windows.h>
#include <cstdint>
