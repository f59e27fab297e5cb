// The table models of the rules library: CGameTable (chairs, users, turns,
// stakes and settlement), CMJTable (wall, deal and tile queries) and
// CMJTableEx (the complete mahjong round), from which a game's rules class
// derives, with the clock and random numbers they read.
#pragma once

#include "mjrules/table/game_table.h"
#include "mjrules/table/mj_table.h"
#include "mjrules/table/mj_table_ex.h"
#include "mjrules/table/table_records.h"
#include "mjrules/table/table_sources.h"
