// The registry commands' root key names are the language's own.
#pragma once

#include "lang/registry_roots.h"
