#include "app/app.h"

int main(int argc, char** argv) { return plankway::runApp(argc, argv); }
