// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <controls/QZListBox.h>
#include <gtest/gtest.h>
#include <listwindow/ToDoListBox.h>
#include <sys/stat.h>
