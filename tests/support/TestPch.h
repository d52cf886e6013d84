// Headers nearly every test and benchmark includes, compiled once for all of them.
#pragma once

#include "support/QtPrint.h"

#include "platform/fake/Fakes.h"
#include "settings/Settings.h"
#include "shell/AppDelegate.h"
#include "ui/ViewEngine.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>
