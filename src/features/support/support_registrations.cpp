#include "features/support/support_registrations.h"

#include "core/network/api_client.h"
#include "core/storage/secure_store.h"
#include "features/support/data/datasources/support_remote_data_source.h"
#include "features/support/data/datasources/support_websocket_data_source_impl.h"
#include "features/support/data/repositories/support_repository_impl.h"
#include "features/support/domain/usecases/support_usecases.h"
#include "injection/service_registry.h"

namespace qv {

namespace {

template <class UseCase>
void registerSupportUseCase(ServiceRegistry& r) {
  r.registerFactory<UseCase>([&r] { return std::make_shared<UseCase>(r.get<SupportRepository>()); });
}

}  // namespace

void registerSupportFeature(ServiceRegistry& r) {
  r.registerFactory<SupportRemoteDataSource>(
      [&r] { return std::make_shared<SupportRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<SupportWebSocketDataSource>([&r]() -> std::shared_ptr<SupportWebSocketDataSource> {
    // Without an encrypted store the handshake simply carries no session headers.
    auto store = r.isRegistered<SecureStore>() ? r.get<SecureStore>() : nullptr;
    return std::make_shared<SupportWebSocketDataSourceImpl>(std::move(store));
  });
  r.registerFactory<SupportRepository>([&r] {
    return std::make_shared<SupportRepositoryImpl>(r.get<SupportRemoteDataSource>(),
                                                   r.get<SupportWebSocketDataSource>());
  });
  registerSupportUseCase<GetSupportTicketsUseCase>(r);
  registerSupportUseCase<CreateSupportTicketUseCase>(r);
  registerSupportUseCase<ReplyToTicketUseCase>(r);
}

}  // namespace qv
