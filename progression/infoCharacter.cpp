/*
 * Publishes the component through Instance when it starts, nothing more.
 */
#include "progression/infoCharacter.h"

void infoCharacter::start() { Instance = pw::Ref<infoCharacter>(this); }
