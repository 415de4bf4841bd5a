/*
 * Gives makeUi and makeReadme empty bodies, so calling them writes nothing.
 */
#include "tools/assetgen/generators.h"
namespace assetgen {
void makeUi(Context&) {}
void makeReadme(Context&) {}
}
