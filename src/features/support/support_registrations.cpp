/*
 * Tells the registry how to build the support feature, from data sources through repository and
 * use cases to the page state holders. Registering builds nothing: each factory resolves what it
 * needs when looked up, so the order of these calls does not matter, but the app's own services
 * must be there by the first lookup. A second function wraps the holder lookups in callbacks for
 * the tickets page.
 */
#include "features/support/support_registrations.h"

#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/storage/secure_store.h"
#include "features/support/data/datasources/support_remote_data_source.h"
#include "features/support/data/datasources/support_websocket_data_source_impl.h"
#include "features/support/data/repositories/support_repository_impl.h"
#include "features/support/domain/usecases/live_chat_usecase.h"
#include "features/support/domain/usecases/support_usecases.h"
#include "features/support/presentation/bloc/live_chat_bloc.h"
#include "features/support/presentation/bloc/support_tickets_bloc.h"
#include "features/support/presentation/bloc/ticket_detail_bloc.h"
#include "injection/service_registry.h"

namespace qv {

namespace {

template <class UseCase>
void registerSupportUseCase(ServiceRegistry& r) {
  // The use case must be constructible from the repository pointer alone. The registry is captured
  // by reference, so it must stay at the same address while its factories are in use.
  r.registerFactory<UseCase>([&r] { return std::make_shared<UseCase>(r.get<SupportRepository>()); });
}

}  // namespace

void registerSupportFeature(ServiceRegistry& r) {
  r.registerFactory<SupportRemoteDataSource>(
      [&r] { return std::make_shared<SupportRemoteDataSourceImpl>(r.get<ApiClient>()); });
  // The store is looked for when the data source is built, so one registered after this call is
  // still picked up.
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
  registerSupportUseCase<LiveChatUseCase>(r);
  // Each page owns its holder: a thread gets its own repository and ticket socket.
  r.registerFactory<TicketDetailBloc>([&r] { return makeStateHolder<TicketDetailBloc>(r.get<SupportRepository>()); });
  r.registerFactory<LiveChatBloc>([&r] { return makeStateHolder<LiveChatBloc>(r.get<LiveChatUseCase>()); });
  r.registerFactory<SupportTicketsBloc>([&r] {
    // Two use cases mean two repositories, as each lookup builds its own, so state kept inside one
    // is not seen by the other.
    return makeStateHolder<SupportTicketsBloc>(r.get<GetSupportTicketsUseCase>(), r.get<CreateSupportTicketUseCase>());
  });
}

// The holders are built when a callback runs, but the app name is read once, here.
SupportDeskDependencies supportDeskDependenciesFrom(ServiceRegistry& r) {
  return SupportDeskDependencies{
      .ticketsBloc = [&r] { return r.get<SupportTicketsBloc>(); },
      .ticketDetailBloc = [&r] { return r.get<TicketDetailBloc>(); },
      .liveChatBloc = [&r] { return r.get<LiveChatBloc>(); },
      .appName = AppConfig::appName(),
  };
}

}  // namespace qv
