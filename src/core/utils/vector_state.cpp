#include "core/utils/vector_state.h"

#include <QCoreApplication>
#include <QObject>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qv {

namespace {

#if defined(__x86_64__)
__attribute__((target("avx"))) void zeroUpper() {
  _mm256_zeroupper();
}
bool hasAvx() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}
#endif

constexpr QLatin1StringView kFilterName("qvVectorStateFilter");

// An application-wide filter sees every event sent to the interface thread's objects,
// before the object does; it lets every event through.
class VectorStateFilter final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent*) override {
    clearUpperVectorState();
    return false;
  }
};

}  // namespace

void clearUpperVectorState() {
#if defined(__x86_64__)
  if (hasAvx()) zeroUpper();
#endif
}

void clearUpperVectorStateBeforeEachEvent(QCoreApplication& app) {
  if (app.findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly)) return;
  auto* filter = new VectorStateFilter(&app);
  filter->setObjectName(kFilterName);
  app.installEventFilter(filter);
}

}  // namespace qv
