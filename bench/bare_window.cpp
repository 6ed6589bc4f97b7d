// qv_bare_window: the baseline of bench_app_footprint. A Qt Widgets window with a
// label, linking nothing but Qt Widgets, started and measured like the client probe.
// Usage: qv_bare_window [--hold-ms N] [--idle-after-ms N] [--watch-stalls]
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "probe_report.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  probe::reportNow("app-object");
  const QStringList args = QCoreApplication::arguments();
  const auto number = [&](const QString& name) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 ? args.value(at + 1).toInt() : 0;
  };
  probe::FirstPaintWatch firstPaint;
  app.installEventFilter(&firstPaint);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare window"));
  window.resize(1280, 800);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Bare window"), &window));
  window.show();
  probe::holdThenReport(number(QStringLiteral("--hold-ms")), number(QStringLiteral("--idle-after-ms")),
                        args.contains(QStringLiteral("--watch-stalls")));
  return app.exec();
}
