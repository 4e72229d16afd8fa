// the Windows file calls
#include <windows.h>
#include <unistd.h>
