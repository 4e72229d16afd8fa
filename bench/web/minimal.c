/* The smallest page emscripten makes that says it is ready as the program's page does:
   the load-time bench measures the program's page against this one. */
#include <emscripten.h>

int main(void) {
  EM_ASM(document.documentElement.dataset.ready = "1");
  return 0;
}
