#pragma once

#include <QMetaType>

#include "features/home/presentation/utils/home_tabs.h"

// Test-data columns of the home tests.
Q_DECLARE_METATYPE(qv::HomeNavLayout)
