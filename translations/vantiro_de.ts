<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutBox</name>
    <message>
        <source>Program icon</source>
        <translation>Programmsymbol</translation>
    </message>
    <message>
        <source>System information</source>
        <translation>Systeminformationen</translation>
    </message>
    <message>
        <source>Company Info</source>
        <translation>Über das Unternehmen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>The Vantiro Viewer allows you to view your General Summary report from a simple interface.  More reports and features will be added in future releases.

It is still in development, so please let us know of any bugs or if you have suggestions. 
</source>
        <translation>Mit dem Vantiro Viewer sehen Sie Ihren Bericht „Gesamtübersicht“ in einer einfachen Oberfläche.  Weitere Berichte und Funktionen folgen in künftigen Versionen.

Das Programm wird noch weiterentwickelt: Bitte melden Sie uns Fehler und schreiben Sie uns Ihre Vorschläge. 
</translation>
    </message>
    <message>
        <source>%1 is made and published by Vantiro.</source>
        <translation>%1 wird von Vantiro entwickelt und herausgegeben.</translation>
    </message>
    <message>
        <source>Available memory: %1 MB</source>
        <translation>Verfügbarer Arbeitsspeicher: %1 MB</translation>
    </message>
    <message>
        <source>Processors: %1 x %2</source>
        <translation>Prozessoren: %1 x %2</translation>
    </message>
    <message>
        <source>Available memory: unknown</source>
        <translation>Verfügbarer Arbeitsspeicher: unbekannt</translation>
    </message>
</context>
<context>
    <name>AccessibleCellText</name>
    <message>
        <source>no label</source>
        <translation>ohne Bezeichnung</translation>
    </message>
    <message>
        <source>Page Views, no value</source>
        <translation>Seitenaufrufe, kein Wert</translation>
    </message>
    <message>
        <source>Unique Visitors, no value</source>
        <translation>Eindeutige Besucher, kein Wert</translation>
    </message>
    <message>
        <source>Return Visitors, no value</source>
        <translation>Stammbesucher, kein Wert</translation>
    </message>
    <message>
        <source>Total Visitors, no value</source>
        <translation>Alle Besucher, kein Wert</translation>
    </message>
    <message>
        <source>Page Views %1</source>
        <translation>Seitenaufrufe %1</translation>
    </message>
    <message>
        <source>Unique Visitors %1</source>
        <translation>Eindeutige Besucher %1</translation>
    </message>
    <message>
        <source>Return Visitors %1</source>
        <translation>Stammbesucher %1</translation>
    </message>
    <message>
        <source>Total Visitors %1</source>
        <translation>Alle Besucher %1</translation>
    </message>
    <message>
        <source>no trend</source>
        <translation>kein Trend</translation>
    </message>
    <message>
        <source>no value from yesterday yet</source>
        <translation>noch kein Wert von gestern</translation>
    </message>
    <message>
        <source>up %1 since yesterday</source>
        <translation>%1 mehr als gestern</translation>
    </message>
    <message>
        <source>down %1 since yesterday</source>
        <translation>%1 weniger als gestern</translation>
    </message>
    <message>
        <source>unchanged since yesterday</source>
        <translation>unverändert seit gestern</translation>
    </message>
    <message>
        <source>%1, %2, %3, %4, %5, %6, %7</source>
        <comment>a site, its row&apos;s label, counters and trend</comment>
        <translation>%1, %2, %3, %4, %5, %6, %7</translation>
    </message>
    <message>
        <source>Site %1, %2</source>
        <comment>a site and its first row&apos;s trend</comment>
        <translation>Website %1, %2</translation>
    </message>
</context>
<context>
    <name>AlertRule</name>
    <message>
        <source>minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 Minuten</translation>
    </message>
    <message>
        <source>hour</source>
        <translation>Stunde</translation>
    </message>
    <message>
        <source>%1 hours</source>
        <translation>%1 Stunden</translation>
    </message>
    <message>
        <source>the last minute</source>
        <translation>der letzten Minute</translation>
    </message>
    <message>
        <source>the last %1 minutes</source>
        <translation>den letzten %1 Minuten</translation>
    </message>
    <message>
        <source>the last hour</source>
        <translation>der letzten Stunde</translation>
    </message>
    <message>
        <source>the last %1 hours</source>
        <translation>den letzten %1 Stunden</translation>
    </message>
    <message>
        <source>%1: no %2 for %3, when there usually are about %4; is the site&apos;s tracking still in place?</source>
        <translation>%1: seit %3 keine %2, obwohl es sonst etwa %4 sind; ist die Erfassung auf der Website noch eingerichtet?</translation>
    </message>
    <message>
        <source>%1: %2× the usual %3 in %4</source>
        <translation>%1: %2× so viele %3 wie üblich in %4</translation>
    </message>
    <message>
        <source>%1: %2 fell to %3 in %4, where %5 are usual</source>
        <translation>%1: %2 fielen in %4 auf %3, wo sonst %5 üblich sind</translation>
    </message>
</context>
<context>
    <name>AutoUpgrader</name>
    <message>
        <source>Application update wizard</source>
        <translation>Assistent für Programmaktualisierungen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>Newer version not found. You actually are
using most recent version of this program.</source>
        <translation>Keine neuere Version gefunden. Sie verwenden
bereits die neueste Version dieses Programms.</translation>
    </message>
    <message>
        <source>File which contains upgrade information was not found on developer&apos;s site.</source>
        <translation>Die Datei mit den Aktualisierungsinformationen wurde auf der Website des Herstellers nicht gefunden.</translation>
    </message>
    <message>
        <source>Connection with remote server lost.

Please restore connection and try to
upgrade this software again later.</source>
        <translation>Die Verbindung zum Server wurde unterbrochen.

Bitte stellen Sie die Verbindung wieder her und
versuchen Sie die Aktualisierung später erneut.</translation>
    </message>
    <message>
        <source>A newer version of [b]%1[] was released.
%2
Do you want to update your version with the latest one?</source>
        <translation>Eine neuere Version von [b]%1[] ist erschienen.
%2
Möchten Sie auf die neueste Version aktualisieren?</translation>
    </message>
    <message>
        <source>&amp;Later</source>
        <translation>&amp;Später</translation>
    </message>
    <message>
        <source>Error #%1</source>
        <translation>Fehler #%1</translation>
    </message>
    <message>
        <source>File %1 not found or inaccessible.

Try to skip this file and continue upgrade?</source>
        <translation>Die Datei %1 wurde nicht gefunden oder ist nicht zugänglich.

Diese Datei überspringen und die Aktualisierung fortsetzen?</translation>
    </message>
    <message>
        <source>The update is not completed.
Would you like to abort upgrading?</source>
        <translation>Die Aktualisierung ist nicht abgeschlossen.
Möchten Sie sie abbrechen?</translation>
    </message>
    <message>
        <source>Software update failed. Error Id: 1x001. Please try again later.</source>
        <translation>Die Softwareaktualisierung ist fehlgeschlagen. Fehler-ID: 1x001. Bitte versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The update of %1 failed: %2.

Nothing was installed; this version keeps running.</source>
        <translation>Die Aktualisierung von %1 ist fehlgeschlagen: %2.

Es wurde nichts installiert; diese Version läuft weiter.</translation>
    </message>
    <message>
        <source>%1 is installed for all users of this computer, in a folder it cannot change itself.

Updates of it come through the system&apos;s package manager.</source>
        <translation>%1 ist für alle Benutzer dieses Computers in einem Ordner installiert, den das Programm nicht selbst ändern kann.

Aktualisierungen erhalten Sie über die Paketverwaltung des Systems.</translation>
    </message>
    <message>
        <source>the signature of &quot;%1&quot; could not be fetched (status %2)</source>
        <translation>die Signatur von „%1“ konnte nicht geladen werden (Status %2)</translation>
    </message>
    <message>
        <source>the update information names no web page to open</source>
        <translation>die Aktualisierungsinformationen nennen keine Webseite zum Öffnen</translation>
    </message>
    <message>
        <source>the address &quot;%1&quot; names no file</source>
        <translation>die Adresse „%1“ nennt keine Datei</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be written (%2)</source>
        <translation>„%1“ konnte nicht geschrieben werden (%2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be read (%2)</source>
        <translation>„%1“ konnte nicht gelesen werden (%2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be verified as the publisher&apos;s (%2)</source>
        <translation>„%1“ konnte nicht als Datei des Herausgebers bestätigt werden (%2)</translation>
    </message>
    <message>
        <source>the hand-over could not be started (%1)</source>
        <translation>die Übergabe konnte nicht gestartet werden (%1)</translation>
    </message>
    <message>
        <source>A check for a newer version of %1 is already running.</source>
        <translation>Die Suche nach einer neueren Version von %1 läuft bereits.</translation>
    </message>
    <message>
        <source>The server did not send %1 in time.

Please try to upgrade this software again later.</source>
        <translation>Der Server hat %1 nicht rechtzeitig gesendet.

Bitte versuchen Sie die Aktualisierung später noch einmal.</translation>
    </message>
    <message>
        <source>the update information lists a file outside the service: &quot;%1&quot;</source>
        <translation>die Aktualisierungsinformation nennt eine Datei außerhalb des Dienstes: „%1“</translation>
    </message>
</context>
<context>
    <name>AutostartEntry</name>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the program&apos;s path %1 is not absolute</source>
        <translation>der Pfad des Programms %1 ist nicht absolut</translation>
    </message>
    <message>
        <source>the program&apos;s path holds the control character U+%1, which a desktop entry cannot hold</source>
        <translation>der Pfad des Programms enthält das Steuerzeichen U+%1, das ein Desktop-Eintrag nicht enthalten kann</translation>
    </message>
    <message>
        <source>the program&apos;s path holds a %, with which GNOME&apos;s desktop would not start it</source>
        <translation>der Pfad des Programms enthält ein %, mit dem der GNOME-Desktop es nicht starten würde</translation>
    </message>
</context>
<context>
    <name>CounterRises</name>
    <message>
        <source>%1 +%2 page view</source>
        <translation>%1 +%2 Seitenaufruf</translation>
    </message>
    <message>
        <source>%1 +%2 page views</source>
        <translation>%1 +%2 Seitenaufrufe</translation>
    </message>
</context>
<context>
    <name>DesktopAlertWindow</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>DesktopNotifications</name>
    <message>
        <source>Open report</source>
        <translation>Bericht öffnen</translation>
    </message>
</context>
<context>
    <name>HandOverLauncher</name>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>cannot create a private folder in %1</source>
        <translation>in %1 kann kein privater Ordner angelegt werden</translation>
    </message>
    <message>
        <source>the hand-over helper is missing from the program</source>
        <translation>dem Programm fehlt das Übergabeprogramm</translation>
    </message>
    <message>
        <source>cannot create %1</source>
        <translation>%1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the hand-over helper could not be started</source>
        <translation>das Übergabeprogramm konnte nicht gestartet werden</translation>
    </message>
</context>
<context>
    <name>HistoryController</name>
    <message>
        <source>History off: %1. &quot;Forget history&quot; begins a new one.</source>
        <translation>Verlauf ausgeschaltet: %1. „Verlauf löschen“ beginnt einen neuen.</translation>
    </message>
</context>
<context>
    <name>HistoryFile</name>
    <message>
        <source>cannot create the history&apos;s folder %1</source>
        <translation>der Ordner des Verlaufs %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>%1 is a symbolic link; the history is kept only in a file of its own</source>
        <translation>%1 ist ein symbolischer Link; der Verlauf wird nur in einer eigenen Datei geführt</translation>
    </message>
    <message>
        <source>cannot create %1: %2</source>
        <translation>%1 kann nicht angelegt werden: %2</translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>cannot use the history</source>
        <translation>der Verlauf kann nicht verwendet werden</translation>
    </message>
    <message>
        <source>the SQLite driver of Qt SQL is missing</source>
        <translation>der SQLite-Treiber von Qt SQL fehlt</translation>
    </message>
    <message>
        <source>cannot open the history</source>
        <translation>der Verlauf kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>cannot read the history</source>
        <translation>der Verlauf kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the history was written by a newer version (layout %1)</source>
        <translation>der Verlauf stammt von einer neueren Version (Aufbau %1)</translation>
    </message>
    <message>
        <source>cannot change the history</source>
        <translation>der Verlauf kann nicht geändert werden</translation>
    </message>
    <message>
        <source>cannot bring the history up to date</source>
        <translation>der Verlauf kann nicht auf den neuesten Stand gebracht werden</translation>
    </message>
    <message>
        <source>cannot write the history</source>
        <translation>der Verlauf kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>cannot thin the history</source>
        <translation>der Verlauf kann nicht ausgedünnt werden</translation>
    </message>
    <message>
        <source>the file is another program&apos;s database, not a history</source>
        <translation>die Datei ist die Datenbank eines anderen Programms, kein Verlauf</translation>
    </message>
</context>
<context>
    <name>HistoryWorker</name>
    <message>
        <source>page views</source>
        <translation>Seitenaufrufe</translation>
    </message>
    <message>
        <source>History waiting: %1. The last reports are kept in memory and written when the file answers.</source>
        <translation>Verlauf wartet: %1. Die letzten Berichte bleiben im Speicher und werden geschrieben, sobald die Datei antwortet.</translation>
    </message>
    <message>
        <source>History begun anew: the file could not be used (%1); it was set aside as %2.</source>
        <translation>Verlauf neu begonnen: die Datei war nicht zu gebrauchen (%1); sie wurde als %2 beiseitegelegt.</translation>
    </message>
    <message>
        <source>cannot remove %1</source>
        <translation>%1 kann nicht entfernt werden</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>In %1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>InstanceLock</name>
    <message>
        <source>Cannot create the lock file %1: %2</source>
        <translation>Die Sperrdatei %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>Cannot remove the foreign file %1: %2</source>
        <translation>Die fremde Datei %1 kann nicht entfernt werden: %2</translation>
    </message>
    <message>
        <source>Cannot lock %1: %2</source>
        <translation>%1 kann nicht gesperrt werden: %2</translation>
    </message>
    <message>
        <source>Another user&apos;s file stands at %1: %2</source>
        <translation>Unter %1 liegt die Datei eines anderen Benutzers: %2</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>Vantiro</source>
        <translation>Vantiro</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Settings </source>
        <translation>Einstellungen </translation>
    </message>
    <message>
        <source>&amp;Username:</source>
        <translation>&amp;Benutzername:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Forget history</source>
        <translation>Verlauf löschen</translation>
    </message>
    <message>
        <source>×</source>
        <translation>×</translation>
    </message>
    <message>
        <source> General Summary </source>
        <translation> Gesamtübersicht </translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source> Accoun&amp;t Information </source>
        <translation> Kon&amp;toinformationen </translation>
    </message>
    <message>
        <source>Save Pass&amp;word</source>
        <translation>Passwort spei&amp;chern</translation>
    </message>
    <message>
        <source> Pr&amp;eferences </source>
        <translation> &amp;Optionen </translation>
    </message>
    <message>
        <source>Auto l&amp;ogin on start up</source>
        <translation>Beim Start automatisch an&amp;melden</translation>
    </message>
    <message>
        <source>Auto &amp;refresh every 10 minutes</source>
        <translation>Alle 10 Minuten automatisch a&amp;ktualisieren</translation>
    </message>
    <message>
        <source>Show &amp;alert when new data is received</source>
        <translation>Hinweis &amp;zeigen, wenn neue Daten eintreffen</translation>
    </message>
    <message>
        <source>Auto check for software up&amp;dates</source>
        <translation>Automatisch nach Softwareaktualisierungen s&amp;uchen</translation>
    </message>
    <message>
        <source>Use desktop &amp;notifications</source>
        <translation>Desktop-Be&amp;nachrichtigungen verwenden</translation>
    </message>
    <message>
        <source>Start at lo&amp;gin</source>
        <translation>Bei der Anmeldung am Desktop &amp;starten</translation>
    </message>
    <message>
        <source> H&amp;istory </source>
        <translation> &amp;Verlauf </translation>
    </message>
    <message>
        <source>&amp;Keep a history of reports</source>
        <translation>Verlauf der Berichte aufbe&amp;wahren</translation>
    </message>
    <message>
        <source>Alert on &amp;spikes, drops and silence</source>
        <translation>Bei Spitzen, &amp;Einbrüchen und Stille warnen</translation>
    </message>
    <message>
        <source>Alert fa&amp;ctor (N times, or 1/N of, the usual):</source>
        <translation>Warn&amp;faktor (das N-Fache oder 1/N des Üblichen):</translation>
    </message>
    <message>
        <source>&amp;Export Report...</source>
        <translation>Bericht &amp;exportieren...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;About Vantiro Desktop...</source>
        <translation>Ü&amp;ber Vantiro Desktop...</translation>
    </message>
    <message>
        <source>Online &amp;Support...</source>
        <translation>Online-&amp;Support...</translation>
    </message>
    <message>
        <source>User &amp;Forum...</source>
        <translation>Benutzer&amp;forum...</translation>
    </message>
    <message>
        <source>Check for Software &amp;Updates...</source>
        <translation>Nach Software&amp;aktualisierungen suchen...</translation>
    </message>
    <message>
        <source>Alert only when the num&amp;bers changed</source>
        <translation>Nur bei geänderten Zah&amp;len hinweisen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Account Information</source>
        <translation>Kontoinformationen</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>General Summary</source>
        <translation>Gesamtübersicht</translation>
    </message>
</context>
<context>
    <name>MessageBoxDialogs</name>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>No web browser could be started to open this page. You can copy its address and open it yourself:

%1</source>
        <translation>Es konnte kein Webbrowser gestartet werden, um diese Seite zu öffnen. Sie können ihre Adresse kopieren und sie selbst öffnen:

%1</translation>
    </message>
</context>
<context>
    <name>MinisignVerifier</name>
    <message>
        <source>no usable update key is built into the program</source>
        <translation>im Programm ist kein verwendbarer Aktualisierungsschlüssel enthalten</translation>
    </message>
    <message>
        <source>the signature file is not in the minisign format</source>
        <translation>die Signaturdatei ist nicht im minisign-Format</translation>
    </message>
    <message>
        <source>the signature line is not valid</source>
        <translation>die Signaturzeile ist ungültig</translation>
    </message>
    <message>
        <source>only prehashed (&quot;ED&quot;) signatures are accepted</source>
        <translation>nur vorab gehashte Signaturen („ED“) werden angenommen</translation>
    </message>
    <message>
        <source>the file was signed with another key</source>
        <translation>die Datei wurde mit einem anderen Schlüssel signiert</translation>
    </message>
    <message>
        <source>the file does not match its signature</source>
        <translation>die Datei passt nicht zu ihrer Signatur</translation>
    </message>
    <message>
        <source>the global signature line is not valid</source>
        <translation>die globale Signaturzeile ist ungültig</translation>
    </message>
    <message>
        <source>the trusted comment does not match its signature</source>
        <translation>der vertrauenswürdige Kommentar passt nicht zu seiner Signatur</translation>
    </message>
    <message>
        <source>the signature was made for another file</source>
        <translation>die Signatur gilt für eine andere Datei</translation>
    </message>
    <message>
        <source>the signature names no version</source>
        <translation>die Signatur nennt keine Version</translation>
    </message>
    <message>
        <source>the signature was made for another version</source>
        <translation>die Signatur gilt für eine andere Version</translation>
    </message>
</context>
<context>
    <name>ProgramVersion</name>
    <message>
        <source>Version %1.%2 (Build %3.%4)</source>
        <translation>Version %1.%2 (Build %3.%4)</translation>
    </message>
</context>
<context>
    <name>ReportExport</name>
    <message>
        <source>Site</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>Zeile</translation>
    </message>
</context>
<context>
    <name>ReportLoader</name>
    <message>
        <source>General Summary Report update complete.</source>
        <translation>Die Gesamtübersicht wurde aktualisiert.</translation>
    </message>
    <message>
        <source>Generated: %1</source>
        <translation>Erstellt: %1</translation>
    </message>
</context>
<context>
    <name>ReportPage</name>
    <message>
        <source>Export Report</source>
        <translation>Bericht exportieren</translation>
    </message>
    <message>
        <source>General Summary.csv</source>
        <translation>Gesamtübersicht.csv</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV-Dateien (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The report could not be written to %1: %2.</source>
        <translation>Der Bericht konnte nicht in %1 geschrieben werden: %2.</translation>
    </message>
</context>
<context>
    <name>ReportTreeModel</name>
    <message>
        <source>Site Name</source>
        <translation>Name der Website</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Daten</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Site</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Page Views</source>
        <translation>Seitenaufrufe</translation>
    </message>
    <message>
        <source>Unique Visitors</source>
        <translation>Eindeutige Besucher</translation>
    </message>
    <message>
        <source>Return Visitors</source>
        <translation>Stammbesucher</translation>
    </message>
    <message>
        <source>Total Visitors</source>
        <translation>Alle Besucher</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
</context>
<context>
    <name>SavedPassword</name>
    <message>
        <source>Your password could not be saved because no keyring is available on this desktop. You will need to enter it at the next start.</source>
        <translation>Ihr Passwort konnte nicht gespeichert werden, weil auf diesem Desktop kein Schlüsselbund verfügbar ist. Sie müssen es beim nächsten Start erneut eingeben.</translation>
    </message>
    <message>
        <source>Your password was not saved: the keyring&apos;s request was cancelled. You will need to enter it at the next start.</source>
        <translation>Ihr Passwort wurde nicht gespeichert: Die Anfrage des Schlüsselbunds wurde abgebrochen. Sie müssen es beim nächsten Start erneut eingeben.</translation>
    </message>
</context>
<context>
    <name>SessionWorkflow</name>
    <message>
        <source>Logging into Vantiro...</source>
        <translation>Anmeldung bei Vantiro...</translation>
    </message>
    <message>
        <source>Logging in...</source>
        <translation>Anmeldung...</translation>
    </message>
    <message>
        <source>Downloading General Summary report...</source>
        <translation>Gesamtübersicht wird heruntergeladen...</translation>
    </message>
    <message>
        <source>Downloading General Summary...</source>
        <translation>Gesamtübersicht wird geladen...</translation>
    </message>
    <message>
        <source>Logging out...</source>
        <translation>Abmeldung...</translation>
    </message>
    <message>
        <source>Waiting for the network…</source>
        <translation>Warten auf das Netzwerk…</translation>
    </message>
    <message>
        <source>Connection to Vantiro failed.</source>
        <translation>Die Verbindung zu Vantiro ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The settings could not be saved: %1.
<byte value="xd"/>Exit without saving them?</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden: %1.
<byte value="xd"/>Ohne Speichern beenden?</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Vantiro did not answer in time</source>
        <translation>Vantiro hat nicht rechtzeitig geantwortet</translation>
    </message>
    <message>
        <source>Vantiro&apos;s answer cannot be read</source>
        <translation>Die Antwort von Vantiro ist nicht lesbar</translation>
    </message>
    <message>
        <source>Vantiro cannot be reached</source>
        <translation>Vantiro ist nicht erreichbar</translation>
    </message>
    <message>
        <source>Vantiro answers with HTTP status %1</source>
        <translation>Vantiro antwortet mit HTTP-Status %1</translation>
    </message>
    <message>
        <source>%1 since %2; next try %3.</source>
        <translation>%1 seit %2; nächster Versuch %3.</translation>
    </message>
    <message>
        <source>Report of %1.</source>
        <translation>Bericht von %1.</translation>
    </message>
    <message>
        <source>The account could not be saved: %1. Make the settings file writable and log in again.</source>
        <translation>Das Konto konnte nicht gespeichert werden: %1. Machen Sie die Einstellungsdatei beschreibbar und melden Sie sich erneut an.</translation>
    </message>
</context>
<context>
    <name>SettingsLocation</name>
    <message>
        <source>The folder of %1 can no longer be written to, so the settings cannot be saved there. They have been copied to %2, where they are saved from now on.</source>
        <translation>In den Ordner von %1 kann nicht mehr geschrieben werden, deshalb können die Einstellungen dort nicht gespeichert werden. Sie wurden nach %2 kopiert und werden von nun an dort gespeichert.</translation>
    </message>
    <message>
        <source>The folder of %1 can no longer be written to, so the settings cannot be saved there, and they could not be copied to %2 (%3). The settings are saved in %2 from now on.</source>
        <translation>In den Ordner von %1 kann nicht mehr geschrieben werden, deshalb können die Einstellungen dort nicht gespeichert werden, und sie konnten nicht nach %2 kopiert werden (%3). Die Einstellungen werden von nun an in %2 gespeichert.</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Preferences Saved.</source>
        <translation>Optionen gespeichert.</translation>
    </message>
    <message>
        <source>The autostart entry %1 could not be written: %2.</source>
        <translation>Der Autostart-Eintrag %1 konnte nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>The autostart entry %1 could not be removed: %2.</source>
        <translation>Der Autostart-Eintrag %1 konnte nicht entfernt werden: %2.</translation>
    </message>
    <message>
        <source>Forget History</source>
        <translation>Verlauf löschen</translation>
    </message>
    <message>
        <source>Delete every report kept in the history? The trends start again from the next report.</source>
        <translation>Alle im Verlauf aufbewahrten Berichte löschen? Die Trends beginnen mit dem nächsten Bericht von vorn.</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 existiert nicht</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>%1 belongs to another user</source>
        <translation>%1 gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>others may write to %1</source>
        <translation>andere dürfen in %1 schreiben</translation>
    </message>
    <message>
        <source>cannot make %1: %2</source>
        <translation>%1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>No private folder for the lock of %1: %2.</source>
        <translation>Kein privater Ordner für die Sperre von %1: %2.</translation>
    </message>
    <message>
        <source>%1 is already running, hidden in the tray; &quot;vantiro-viewer --show&quot; shows its window.</source>
        <translation>%1 läuft bereits, verborgen im Benachrichtigungsbereich; „vantiro-viewer --show“ zeigt sein Fenster.</translation>
    </message>
    <message>
        <source>%1 is not running.</source>
        <translation>%1 läuft nicht.</translation>
    </message>
    <message>
        <source>%1 is running, but does not say how it stands.</source>
        <translation>%1 läuft, sagt aber nicht, wie es steht.</translation>
    </message>
</context>
<context>
    <name>StatusReadout</name>
    <message>
        <source>Page Views</source>
        <translation>Seitenaufrufe</translation>
    </message>
    <message>
        <source>Unique Visitors</source>
        <translation>Eindeutige Besucher</translation>
    </message>
    <message>
        <source>Return Visitors</source>
        <translation>Stammbesucher</translation>
    </message>
    <message>
        <source>Total Visitors</source>
        <translation>Alle Besucher</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>No report is shown.</source>
        <translation>Es wird kein Bericht angezeigt.</translation>
    </message>
    <message>
        <source>Report of %1; sites: %2</source>
        <translation>Bericht von %1; Websites: %2</translation>
    </message>
    <message>
        <source>Report; sites: %1</source>
        <translation>Bericht; Websites: %1</translation>
    </message>
    <message>
        <source>(%1)</source>
        <translation>(%1)</translation>
    </message>
    <message>
        <source>not connected</source>
        <translation>nicht verbunden</translation>
    </message>
    <message>
        <source>logging in</source>
        <translation>Anmeldung läuft</translation>
    </message>
    <message>
        <source>logged in</source>
        <translation>angemeldet</translation>
    </message>
    <message>
        <source>loading the report</source>
        <translation>Bericht wird geladen</translation>
    </message>
    <message>
        <source>logging out</source>
        <translation>Abmeldung läuft</translation>
    </message>
    <message>
        <source>waiting for the network</source>
        <translation>wartet auf das Netzwerk</translation>
    </message>
    <message>
        <source>cannot reach Vantiro, trying again</source>
        <translation>Vantiro nicht erreichbar, neuer Versuch folgt</translation>
    </message>
    <message>
        <source>logged off</source>
        <translation>abgemeldet</translation>
    </message>
    <message>
        <source>logged off after a failure</source>
        <translation>nach einem Fehler abgemeldet</translation>
    </message>
    <message>
        <source>ending</source>
        <translation>wird beendet</translation>
    </message>
</context>
<context>
    <name>TCommunicatorForm</name>
    <message>
        <source>Error id: 0x002.</source>
        <translation>Fehler-ID: 0x002.</translation>
    </message>
    <message>
        <source>Please make sure you are connected to the Internet and try again.</source>
        <translation>Bitte prüfen Sie Ihre Internetverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Contact tech support at %1 if the problem persists.</source>
        <translation>Wenden Sie sich an den technischen Support unter %1, falls das Problem weiter besteht.</translation>
    </message>
    <message>
        <source>Error Id: 0x%1.</source>
        <translation>Fehler-ID: 0x%1.</translation>
    </message>
    <message>
        <source>Please visit %1 and submit a trouble ticket.</source>
        <translation>Bitte besuchen Sie %1 und melden Sie dort das Problem.</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Not Connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Logged In</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>Logged Off</source>
        <translation>Abgemeldet</translation>
    </message>
    <message>
        <source>%1. The report stays; Vantiro Viewer tries again by itself.</source>
        <translation>%1. Der Bericht bleibt; Vantiro Viewer versucht es selbst erneut.</translation>
    </message>
    <message>
        <source>Vantiro can be reached again.</source>
        <translation>Vantiro ist wieder erreichbar.</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>Retry &amp;Now</source>
        <translation>&amp;Jetzt erneut versuchen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>General Summary</source>
        <translation>Gesamtübersicht</translation>
    </message>
</context>
<context>
    <name>TTreeViewForm</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
        <source>Show &amp;Trend</source>
        <translation>&amp;Trend anzeigen</translation>
    </message>
    <message>
        <source>&amp;Report Order</source>
        <translation>&amp;Reihenfolge des Berichts</translation>
    </message>
    <message>
        <source>Sort Sites by &amp;Change</source>
        <translation>Websites nach &amp;Veränderung sortieren</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>General Summary</source>
        <translation>Gesamtübersicht</translation>
    </message>
    <message>
        <source>The sites of the report with their rows and counters; the trend compares with the same time yesterday</source>
        <translation>Die Websites des Berichts mit ihren Zeilen und Zählern; der Trend vergleicht mit derselben Uhrzeit gestern</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Online Support...</source>
        <translation>Online-Support...</translation>
    </message>
    <message>
        <source>User Forum...</source>
        <translation>Benutzerforum...</translation>
    </message>
    <message>
        <source>Update Software...</source>
        <translation>Software aktualisieren...</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>Waiting for the network</source>
        <translation>Warten auf das Netzwerk</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Logged off</source>
        <translation>Abgemeldet</translation>
    </message>
    <message>
        <source>Last report: %1</source>
        <translation>Letzter Bericht: %1</translation>
    </message>
    <message>
        <source>Retry Now</source>
        <translation>Jetzt erneut versuchen</translation>
    </message>
</context>
<context>
    <name>TrendChartView</name>
    <message>
        <source>%1 at %2</source>
        <translation>%1 um %2</translation>
    </message>
</context>
<context>
    <name>TrendChartWindow</name>
    <message>
        <source>Page Views</source>
        <translation>Seitenaufrufe</translation>
    </message>
    <message>
        <source>Unique Visitors</source>
        <translation>Eindeutige Besucher</translation>
    </message>
    <message>
        <source>Return Visitors</source>
        <translation>Stammbesucher</translation>
    </message>
    <message>
        <source>Total Visitors</source>
        <translation>Alle Besucher</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>Als CSV &amp;exportieren...</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>Trend of %1</source>
        <translation>Trend von %1</translation>
    </message>
    <message>
        <source>The history cannot be read: %1</source>
        <translation>Der Verlauf kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Export Trend</source>
        <translation>Trend exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>The trend could not be saved to %1</source>
        <translation>Der Trend konnte nicht in %1 gespeichert werden</translation>
    </message>
    <message>
        <source>Solid: this span. Dashed: the span before, laid over it. Point at a line, or use the arrow keys, to read its value.</source>
        <translation>Durchgezogen: dieser Zeitraum. Gestrichelt: der Zeitraum davor, darübergelegt. Zeigen Sie auf eine Linie oder nutzen Sie die Pfeiltasten, um ihren Wert abzulesen.</translation>
    </message>
    <message>
        <source>Show as &amp;Table</source>
        <translation>Als &amp;Tabelle zeigen</translation>
    </message>
    <message>
        <source>Trend as a table</source>
        <translation>Trend als Tabelle</translation>
    </message>
    <message>
        <source>Span</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>This span</source>
        <translation>Dieser Zeitraum</translation>
    </message>
    <message>
        <source>Span before</source>
        <translation>Zeitraum davor</translation>
    </message>
</context>
<context>
    <name>TrendSeries</name>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Monat</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Jahr</translation>
    </message>
</context>
<context>
    <name>UpdateMessageBoxDialogs</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>UpdateWizard</name>
    <message>
        <source>Application update wizard</source>
        <translation>Assistent für Programmaktualisierungen</translation>
    </message>
    <message>
        <source>Downloading files...</source>
        <translation>Dateien werden heruntergeladen...</translation>
    </message>
    <message>
        <source>Current file</source>
        <translation>Aktuelle Datei</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>&amp;Next &gt;</source>
        <translation>&amp;Weiter &gt;</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Preparing. . .</source>
        <translation>Vorbereitung. . .</translation>
    </message>
    <message>
        <source>Downloading %1 of %2</source>
        <translation>Datei %1 von %2 wird heruntergeladen</translation>
    </message>
    <message>
        <source>Estimated time left: %1:%2:%3</source>
        <translation>Geschätzte Restzeit: %1:%2:%3</translation>
    </message>
    <message>
        <source>File size: %1 Kb</source>
        <translation>Dateigröße: %L1 KB</translation>
    </message>
    <message>
        <source>Transfer rate: %1 Kb/s</source>
        <translation>Übertragungsrate: %L1 KB/s</translation>
    </message>
    <message>
        <source>Upgrade completed!</source>
        <translation>Aktualisierung abgeschlossen!</translation>
    </message>
    <message>
        <source>The update of %1 has been successfully completed.

Press the OK button to restart program.</source>
        <translation>Die Aktualisierung von %1 wurde erfolgreich abgeschlossen.

Klicken Sie auf „OK“, um das Programm neu zu starten.</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
</TS>
