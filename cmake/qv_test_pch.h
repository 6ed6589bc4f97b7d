// Heavy headers of the test programs, compiled once and reused by each of them.
#pragma once
#include "qv_pch.h"
#ifdef __cplusplus
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "support/test_support.h"
#endif
