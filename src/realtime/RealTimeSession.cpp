#include "realtime/RealTimeSession.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QNetworkInterface>

#include <string>
#include <string_view>

namespace realtime {

namespace {

// What one read takes from the socket, and what the socket may hold unread: while the run may
// not apply lines (an export), the peer is held back by TCP itself once this is full.
constexpr qint64 ReadChunkBytes = 1 << 16;
constexpr qint64 PeerBufferBytes = 1 << 20;

// A peer that vanished without closing (cable, crash) is found by keep-alive probes after about
// two minutes, so that it frees the one slot; a live server answers them however quiet it is.
void KeepPeerAlive(QTcpSocket& socket)
{
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const auto descriptor = static_cast<int>(socket.socketDescriptor());
    if (descriptor < 0)
        return;
    const int idle = 60;
    const int interval = 10;
    const int probes = 6;
    setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

// An IPv4 peer on a dual-stack socket is shown as the IPv4 address it is.
QString AddressText(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

// The address a game server can be given to send to: the listening address, or, where the port
// listens on every address, the machine's first network address outside the loopback.
QString ShownListenAddress(const QHostAddress& listening)
{
    const QString text = AddressText(listening);
    if (text != QStringLiteral("0.0.0.0") && text != QStringLiteral("::"))
        return text;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    return QHostAddress(QHostAddress::LocalHost).toString();
}

void SyncTimer(QTimer& timer, const logimport::RealTimeTimer& state)
{
    if (!state.Enabled) {
        timer.stop();
        return;
    }
    if (!timer.isActive() || timer.interval() != state.IntervalMs)
        timer.start(state.IntervalMs);
}

} // namespace

RealTimeSession::RealTimeSession(program::Program& program, logimport::RealTimeClock clock, QObject* parent)
    : QObject(parent), program_(program),
      run_(program.Collection(), program.ImportState(), store_, program.Ui(), std::move(clock))
{
    run_.DisplayData = [this] { Refresh(); };
    run_.ExportSite = [this](shared::UserInterface& reports) {
        program::ExportCall call;
        call.Mode = exporting::ExportRunMode::RealTime;
        call.Ui = &reports;
        return program_.Export(call) == exporting::ExportOutcome::Done;
    };
    connect(&readTimer_, &QTimer::timeout, this, &RealTimeSession::ReadTimerTick);
    connect(&exportTimer_, &QTimer::timeout, this, &RealTimeSession::ExportTimerTick);
    connect(&server_, &QTcpServer::newConnection, this, &RealTimeSession::AcceptPeers);
}

RealTimeSession::~RealTimeSession()
{
    // A run that goes on when its window goes stores its open map, as a stop would.
    if (run_.Running() && run_.MayApplyLines()) {
        ReadPeer();
        run_.Stop();
    }
    // The peer's signals must not reach a half-destroyed session.
    if (peer_)
        peer_->disconnect(this);
}

bool RealTimeSession::Start()
{
    if (run_.Running())
        Stop();
    if (run_.Running()) // a stop that waits for an export: no new run inside it
        return false;
    views::ResetLiveTableForRun(live_);
    const bool started = run_.Start();
    if (started) {
        shared::SelectionState& selection = program_.Selection();
        selection.SelectedGameID = program_.ImportState().ImportGameID;
        selection.SelectedMapID = -1;
        if (run_.Feed() == logimport::RealTimeFeed::Tcp)
            Listen();
    }
    Settle();
    return started;
}

void RealTimeSession::Stop()
{
    ReadPeer();
    run_.Stop();
    Settle();
}

void RealTimeSession::ReadTimerTick()
{
    run_.ReadTimerTick();
    Settle();
}

void RealTimeSession::ExportTimerTick()
{
    run_.ExportTimerTick();
    Settle();
}

void RealTimeSession::Refresh()
{
    if (const auto fph = views::LiveDisplayData(live_, program_.ImportState(), program_.Collection(), textWidth_))
        run_.Panels().FragsPerHour = *fph;
}

void RealTimeSession::Listen()
{
    const std::uint16_t port = run_.PortNumber();
    if (port == 0) {
        run_.ListenFailed("\"" + run_.PortNr() + "\" is not a port number.");
        return;
    }
    allowed_.reset();
    QHostAddress bindTo(QHostAddress::LocalHost);
    const QString address = QString::fromStdString(program_.Ini().GameServerAddress).trimmed();
    if (!address.isEmpty()) {
        QHostAddress server;
        if (!server.setAddress(address)) {
            run_.ListenFailed("the game server's address \"" + address.toStdString() + "\" is not an IP address.");
            return;
        }
        allowed_ = server;
        bindTo = QHostAddress::Any;
    }
    if (!server_.listen(bindTo, port)) {
        run_.ListenFailed(server_.errorString().toStdString());
        return;
    }
    run_.Listening(ShownListenAddress(server_.serverAddress()).toStdString());
}

void RealTimeSession::AcceptPeers()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        const bool allowed = !allowed_ || socket->peerAddress().isEqual(*allowed_, QHostAddress::TolerantConversion);
        const bool slotFree = peer_.isNull() && run_.Running() && run_.Feed() == logimport::RealTimeFeed::Tcp;
        if (!allowed || !slotFree) {
            // Nothing it sent is read: the connection ends at once.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        peer_ = socket;
        peerClosing_ = false;
        socket->setReadBufferSize(PeerBufferBytes);
        KeepPeerAlive(*socket);
        connect(socket, &QTcpSocket::readyRead, this, &RealTimeSession::ReadPeer);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { PeerDisconnected(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this,
                [this, socket](QAbstractSocket::SocketError error) { PeerError(socket, error); });
        run_.PeerConnected(
            (AddressText(socket->peerAddress()) + ":" + QString::number(socket->peerPort())).toStdString());
        ReadPeer();
    }
    emit Changed();
}

void RealTimeSession::ReadPeer()
{
    bool applied = false;
    while (peer_ && run_.MayApplyLines() && peer_->bytesAvailable() > 0) {
        const QByteArray bytes = peer_->read(ReadChunkBytes);
        if (bytes.isEmpty())
            break;
        run_.ApplyReceivedBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        applied = true;
    }
    if (peer_ && peerClosing_ && run_.MayApplyLines() && peer_->bytesAvailable() == 0) {
        DropPeer();
        run_.PeerClosed(ShownListenAddress(server_.serverAddress()).toStdString());
        applied = true;
    }
    if (applied)
        emit Changed();
}

void RealTimeSession::PeerDisconnected(QTcpSocket* socket)
{
    if (socket != peer_)
        return;
    // A normal close: what it sent before is applied first, then the slot is free again.
    peerClosing_ = true;
    ReadPeer();
}

void RealTimeSession::PeerError(QTcpSocket* socket, QAbstractSocket::SocketError error)
{
    // The peer closing its end is no error; disconnected follows.
    if (socket != peer_ || error == QAbstractSocket::RemoteHostClosedError)
        return;
    ReadPeer();
    DropPeer();
    run_.SocketError();
    emit Changed();
}

void RealTimeSession::DropPeer()
{
    if (!peer_)
        return;
    QTcpSocket* socket = peer_;
    peer_ = nullptr;
    peerClosing_ = false;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void RealTimeSession::CloseSockets()
{
    DropPeer();
    server_.close();
    allowed_.reset();
}

void RealTimeSession::Settle()
{
    if (!run_.Running())
        CloseSockets();
    else
        ReadPeer();
    SyncTimer(readTimer_, run_.ReadTimer());
    SyncTimer(exportTimer_, run_.ExportTimer());
    emit Changed();
}

} // namespace realtime
