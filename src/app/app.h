#pragma once
// The program: command line, windowed or headless session, and the prefs tool.
namespace lm {
int runApp(int argc, char** argv);
}
