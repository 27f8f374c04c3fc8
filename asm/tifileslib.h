#pragma once

// libtifiles2's headers use C's `restrict`, which C++ spells __restrict.
#define restrict __restrict
#include <tilp2/tifiles.h>
#undef restrict
