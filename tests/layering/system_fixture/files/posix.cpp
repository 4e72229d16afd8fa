// the POSIX file calls
#include <unistd.h>
#include <sys/stat.h>
#include <CommCtrl.h>
