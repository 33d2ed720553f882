// The engine's free utility functions in one include.
#pragma once
#include "engine/foundation/block_pool.h"
#include "engine/foundation/engine_log.h"
#include "engine/foundation/engine_paths.h"
#include "engine/foundation/engine_system.h"
#include "engine/foundation/engine_text.h"
#include "engine/foundation/file_read.h"
#include "engine/foundation/grow_array.h"
#include "engine/foundation/name_hash.h"
#include "engine/foundation/random_chance.h"
