/*
 * On awake, points Instance at the component that woke last.
 */
#include "progression/artCharacter.h"

void artCharacter::awake() { Instance = pw::Ref<artCharacter>(this); }
