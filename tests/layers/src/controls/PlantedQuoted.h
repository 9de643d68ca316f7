// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "appkit/MainMenu.h"
#include "document/HTMLTag.h"

#include <QWidget>
