#pragma once
// Everything a program sees of the machine it runs on.
#include "machine/console.h"
#include "machine/dos.h"
#include "machine/far_ptr.h"
#include "machine/keys.h"
#include "machine/memory.h"
#include "machine/program.h"
#include "machine/regs.h"
#include "machine/stdio.h"
