#include "app/app.h"

int main(int argc, char** argv) { return lm::runApp(argc, argv); }
