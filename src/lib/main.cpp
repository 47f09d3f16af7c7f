#include "lib/run_app.h"

int main() { tovik::run_app(); }
