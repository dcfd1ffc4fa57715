#include "Platform/DNSSD/ServiceBrowser.h"

#include "Platform/DNSSD/AvahiQtPoll.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

QString avahiError(AvahiClient* client) { return QString::fromUtf8(avahi_strerror(avahi_client_errno(client))); }

ServiceBrowser::Failure failureOf(int avahiError) {
    return avahiError == AVAHI_ERR_NO_DAEMON ? ServiceBrowser::Failure::noDaemon : ServiceBrowser::Failure::other;
}

}  // namespace

// The library's objects, freed in reverse order of making: resolvers and browser with the client,
// the client before the poll it runs on.
struct ServiceBrowser::Avahi {
    // One service as the browser reported it; resolved once the resolver answered. The resolver stays
    // while it is: a copy that took the name of one gone moves it to its own port.
    struct Found {
        AvahiIfIndex interface;
        AvahiProtocol protocol;
        QString name;
        bool local;
        AvahiServiceResolver* resolver = nullptr;
        bool failedBefore = false;  // to resolve: what is told waits for it no more
        std::optional<ServiceEndpoint> endpoint;
    };

    ServiceBrowser* owner;
    AvahiQtPoll poll;
    AvahiClient* client = nullptr;
    AvahiServiceBrowser* browser = nullptr;
    std::vector<Found> found;
    bool allForNow = false;  // the daemon reported all it knows for now
    bool failed = false;

    explicit Avahi(ServiceBrowser* browserOwner) : owner(browserOwner) {}

    ~Avahi() {
        for (Found& service : found)
            if (service.resolver) avahi_service_resolver_free(service.resolver);
        if (browser) avahi_service_browser_free(browser);
        if (client) avahi_client_free(client);
    }

    bool settled() const {
        return allForNow && std::none_of(found.begin(), found.end(), [](const Found& service) {
                   return service.resolver && !service.endpoint && !service.failedBefore;
               });
    }

    // A service of this machine is reached over loopback: its host's address is not needed, and a
    // daemon that publishes no addresses still answers.
    bool resolve(Found& service) {
        const QByteArray name = service.name.toUtf8();
        const QByteArray type = owner->type_.toUtf8();
        const QByteArray domain = owner->domain_.toUtf8();
        service.resolver = avahi_service_resolver_new(
            client, service.interface, service.protocol, name.constData(), type.constData(), domain.constData(),
            AVAHI_PROTO_UNSPEC, service.local ? AVAHI_LOOKUP_NO_ADDRESS : AvahiLookupFlags{}, onResolve, this);
        return service.resolver != nullptr;
    }

    void changed() {
        if (settled()) owner->report();
    }

    void fail(int error) {
        if (std::exchange(failed, true)) return;
        owner->fail(error);
    }

    std::vector<Found>::iterator findService(AvahiIfIndex interface, AvahiProtocol protocol, const char* name) {
        const QString text = QString::fromUtf8(name);
        return std::find_if(found.begin(), found.end(), [&](const Found& service) {
            return service.interface == interface && service.protocol == protocol && service.name == text;
        });
    }

    static void onClient(AvahiClient* client, AvahiClientState state, void* userdata) {
        auto* self = static_cast<Avahi*>(userdata);
        if (state == AVAHI_CLIENT_FAILURE) self->fail(avahi_client_errno(client));
    }

    static void onBrowse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                         const char* name, const char*, const char*, AvahiLookupResultFlags flags, void* userdata) {
        auto* self = static_cast<Avahi*>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW: {
            if (self->findService(interface, protocol, name) != self->found.end()) return;
            const bool local = (flags & AVAHI_LOOKUP_RESULT_LOCAL) != 0;
            self->found.push_back({interface, protocol, QString::fromUtf8(name), local});
            self->found.back().failedBefore = self->owner->unresolved_.contains(self->found.back().name);
            if (!self->resolve(self->found.back())) self->found.pop_back();
            return;
        }
        case AVAHI_BROWSER_REMOVE: {
            const auto service = self->findService(interface, protocol, name);
            if (service == self->found.end()) return;
            if (service->resolver) avahi_service_resolver_free(service->resolver);
            self->owner->unresolved_.remove(service->name);
            self->found.erase(service);
            self->changed();
            return;
        }
        case AVAHI_BROWSER_FAILURE: self->fail(avahi_client_errno(self->client)); return;
        case AVAHI_BROWSER_ALL_FOR_NOW:
            self->allForNow = true;
            self->changed();
            return;
        case AVAHI_BROWSER_CACHE_EXHAUSTED: return;
        }
    }

    static void onResolve(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol,
                          AvahiResolverEvent event, const char*, const char*, const char*, const char*,
                          const AvahiAddress* address, uint16_t port, AvahiStringList*, AvahiLookupResultFlags,
                          void* userdata) {
        auto* self = static_cast<Avahi*>(userdata);
        // Found by its resolver: a failure reports no interface, protocol or name of the service.
        const auto service = std::find_if(self->found.begin(), self->found.end(),
                                          [&](const Found& candidate) { return candidate.resolver == resolver; });
        if (service == self->found.end()) {
            avahi_service_resolver_free(resolver);
            return;
        }
        if (event != AVAHI_RESOLVER_FOUND) {
            avahi_service_resolver_free(resolver);
            // A new resolver of this client fails again where a new client's succeeds: browsed anew.
            const QString name = service->name;
            self->owner->unresolved_.insert(name);
            self->found.erase(service);
            self->owner->reportUnresolved(name, avahiError(self->client));
            self->owner->browseAgainLater();
            self->changed();  // what waited for it is told now
            return;
        }
        self->owner->unresolved_.remove(service->name);
        ServiceEndpoint endpoint{service->name, QHostAddress(QHostAddress::LocalHost), port};
        if (!service->local && address) {
            char text[AVAHI_ADDRESS_STR_MAX];
            avahi_address_snprint(text, sizeof text, address);
            endpoint.address = QHostAddress(QString::fromLatin1(text));
            if (address->proto == AVAHI_PROTO_INET6 && interface >= 0)
                endpoint.address.setScopeId(QString::number(interface));
        }
        if (service->endpoint == endpoint) return;
        service->endpoint = std::move(endpoint);
        self->changed();
    }
};

ServiceBrowser::ServiceBrowser(QString type, QString domain, QObject* parent)
    : QObject(parent), type_(std::move(type)), domain_(std::move(domain)) {}

ServiceBrowser::~ServiceBrowser() = default;

void ServiceBrowser::start() {
    if (!avahi_) begin();
}

// What the daemon reports anew is told once it has reported all it knows for now, as at the start:
// until then the last set told stands.
void ServiceBrowser::browseAgainLater() {
    if (std::exchange(browseAgainPending_, true)) return;
    QTimer::singleShot(kResolveRetryDelay, this, [this] {
        browseAgainPending_ = false;
        if (!avahi_ || avahi_->failed) return;
        avahi_.reset();
        begin();
    });
}

void ServiceBrowser::begin() {
    avahi_ = std::make_unique<Avahi>(this);
    int error = 0;
    // Without AVAHI_CLIENT_NO_FAIL a missing daemon fails here, and the owner decides when to retry.
    avahi_->client = avahi_client_new(avahi_->poll.get(), AvahiClientFlags{}, Avahi::onClient, avahi_.get(), &error);
    if (!avahi_->client) {
        avahi_->fail(error);
        return;
    }
    const QByteArray type = type_.toUtf8();
    const QByteArray domain = domain_.toUtf8();
    avahi_->browser = avahi_service_browser_new(avahi_->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.constData(),
                                                domain.constData(), AvahiLookupFlags{}, Avahi::onBrowse, avahi_.get());
    if (!avahi_->browser) {
        avahi_->fail(avahi_client_errno(avahi_->client));
        return;
    }
    reportBrowsing();
}

QList<ServiceEndpoint> ServiceBrowser::results() const {
    QList<ServiceEndpoint> local;
    QList<ServiceEndpoint> remote;
    if (avahi_) {
        for (const auto& service : avahi_->found) {
            if (!service.endpoint) continue;
            (service.local ? local : remote).append(*service.endpoint);
        }
    }
    return local + remote;
}

void ServiceBrowser::report() {
    // A service found since is told with the set once it is resolved.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (avahi_ && avahi_->settled()) emit resultsChanged(results());
        },
        Qt::QueuedConnection);
}

void ServiceBrowser::reportUnresolved(const QString& name, const QString& reason) {
    QMetaObject::invokeMethod(
        this, [this, name, reason] { emit resolveFailed(name, reason); }, Qt::QueuedConnection);
}

void ServiceBrowser::reportBrowsing() {
    QMetaObject::invokeMethod(
        this, [this] { emit browsing(); }, Qt::QueuedConnection);
}

void ServiceBrowser::fail(int avahiError) {
    const QString reason = QString::fromUtf8(avahi_strerror(avahiError));
    QMetaObject::invokeMethod(
        this, [this, avahiError, reason] { emit failed(failureOf(avahiError), reason); }, Qt::QueuedConnection);
}

}  // namespace platform
