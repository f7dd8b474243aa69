#pragma once

#include "RecordingTransport.h"
#include "ScriptedNetworkStatus.h"
#include "ServiceResponse.h"
#include "session/SessionWorkflow.h"

#include <QTest>

// Hands a completed response over as the transport does: an error raised while it is handled
// becomes a failed request.
inline void deliverResponse(RecordingTransport &http, const QByteArray &body,
                            const QByteArray &contentType = "text/xml") {
    try {
        http.events.OnDone(contentType, body.size(), body);
    } catch (const std::exception &) {
        http.events.OnAnyError();
    }
}

// One named step of a walk through the session's states, on a workflow over the recording
// transport whose network's reach is scripted: a command, a timer, an answer of the service,
// a failure, a change of the network.
inline void takeSessionStep(SessionWorkflow &w, RecordingTransport &http,
                            ScriptedNetworkStatus &network, const QString &name) {
    using Reach = NetworkStatus::Reach;
    if (name == QLatin1String("login"))
        w.Login();
    else if (name == QLatin1String("start"))
        w.logInAtStart();
    else if (name == QLatin1String("login answered"))
        deliverResponse(http, serviceResponse("login", "0", "S1"));
    else if (name == QLatin1String("follow-up"))
        w.LoginTimerTimer();
    else if (name == QLatin1String("refresh"))
        w.BtnRefreshClick();
    else if (name == QLatin1String("timer"))
        w.JvTimerTimer();
    else if (name == QLatin1String("report answered"))
        deliverResponse(http, serviceResponse("summary", "0", "S1", "0"));
    else if (name == QLatin1String("report without session"))
        deliverResponse(http, serviceResponse("summary", "0", "", "0"));
    else if (name == QLatin1String("service error"))
        deliverResponse(http, serviceResponse("summary", "1", {}, {}, "Session expired."));
    else if (name == QLatin1String("login refused"))
        deliverResponse(http,
                        serviceResponse("login", "1", {}, {}, "Invalid account or password."));
    else if (name == QLatin1String("transport failure"))
        http.events.OnAnyError();
    else if (name == QLatin1String("watchdog"))
        for (int tick = 0; tick < 46; ++tick)
            w.ProgressDialogProgress();
    else if (name == QLatin1String("logout"))
        w.BtnLogoutClick();
    else if (name == QLatin1String("logout answered"))
        deliverResponse(http, serviceResponse("logout", "0", {}));
    else if (name == QLatin1String("exit"))
        w.Exit1Click();
    else if (name == QLatin1String("network down"))
        network.set(Reach::Down);
    else if (name == QLatin1String("network up"))
        network.set(Reach::Up);
    else if (name == QLatin1String("wait runs out"))
        w.retryNow();
    else if (name == QLatin1String("turn"))
        QTest::qWait(0); // what was left for the event loop
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + name));
}
