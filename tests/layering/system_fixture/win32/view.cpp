// the Windows view
#include <Windows.h>
#include <commctrl.h>
#include <QWidget>
#include "color/pure.h"
