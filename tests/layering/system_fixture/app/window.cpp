// a window that reads a file itself
#include <sys/stat.h>
#include <vector>
#include "color/pure.h"
