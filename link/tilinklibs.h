#pragma once

// libtifiles2's headers use C's `restrict`, which C++ spells __restrict.
#define restrict __restrict
#include <tilp2/ticables.h>
#include <tilp2/tifiles.h>
#include <tilp2/ticalcs.h>
#undef restrict
