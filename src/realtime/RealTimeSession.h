#pragma once
// A real-time run on the platform: the listening socket of the TCP feed (one game server at a
// time, nothing sent back), the two timers that tick the run, the live table's refresh and the
// timed export. The run's logic is the core's logimport::RealTimeRun; the window that shows the
// table and the panels binds to this object.

#include "logimport/DataBaseImportStore.h"
#include "logimport/RealTimeRun.h"
#include "program/Program.h"
#include "views/LiveFragTable.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace realtime {

class RealTimeSession : public QObject
{
    Q_OBJECT

public:
    // The run works on the program's collection, import state and selection; its game server's
    // address is the program INI file's. clock gives now in whole seconds (tests pass their own).
    explicit RealTimeSession(program::Program& program, logimport::RealTimeClock clock = logimport::SystemClockSeconds,
                             QObject* parent = nullptr);
    // Ends a run still going on, storing its open map.
    ~RealTimeSession() override;

    // "Start Real Time Stats": a run with the feed the options choose; a TCP run then listens.
    // False when no run began (the reason has been shown).
    bool Start();
    // "Stop Real Time Stats": lines already received are applied, then the run ends.
    void Stop();

    logimport::RealTimeRun& Run() { return run_; }
    views::LiveFragTableState& LiveTable() { return live_; }
    // How the live table measures a name in the window's font.
    void SetTextWidth(views::TextWidthFunction textWidth) { textWidth_ = std::move(textWidth); }

    // What the timers do when they fire.
    void ReadTimerTick();
    void ExportTimerTick();
    const QTimer& ReadTimer() const { return readTimer_; }
    const QTimer& ExportTimer() const { return exportTimer_; }

    bool IsListening() const { return server_.isListening(); }
    QHostAddress ListenAddress() const { return server_.serverAddress(); }
    quint16 ListenPort() const { return server_.serverPort(); }
    bool HasPeer() const { return !peer_.isNull(); }
    // Bytes of the peer received but not applied yet (they wait while the site is exported).
    qint64 PendingPeerBytes() const { return peer_ ? peer_->bytesAvailable() : 0; }

signals:
    // The panels, the counts or the live table changed.
    void Changed();

private:
    void Listen();
    void AcceptPeers();
    void ReadPeer();
    void PeerDisconnected(QTcpSocket* socket);
    void PeerError(QTcpSocket* socket, QAbstractSocket::SocketError error);
    void DropPeer();
    void CloseSockets();
    // After every call into the run: sockets, timers and pending bytes follow its state.
    void Settle();
    void Refresh();

    program::Program& program_;
    logimport::DataBaseImportStore store_;
    logimport::RealTimeRun run_;
    views::LiveFragTableState live_;
    views::TextWidthFunction textWidth_ = views::ApproximateTextWidth;
    QTcpServer server_;
    QPointer<QTcpSocket> peer_;
    // The peer closed while its last bytes could not be applied yet.
    bool peerClosing_ = false;
    // Only this address may connect; unset: anyone on the loopback address.
    std::optional<QHostAddress> allowed_;
    QTimer readTimer_;
    QTimer exportTimer_;
};

} // namespace realtime
