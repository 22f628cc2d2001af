// Actions.h: every action and ease in one include.
#pragma once
#include "engine/core/Action.h"
#include "engine/core/ActionComposite.h"
#include "engine/core/ActionEase.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Animate.h"
