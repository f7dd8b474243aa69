<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AboutBox</name>
    <message>
        <source>Program icon</source>
        <translation>Icône du programme</translation>
    </message>
    <message>
        <source>System information</source>
        <translation>Informations système</translation>
    </message>
    <message>
        <source>Company Info</source>
        <translation>L’entreprise</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>The Vantiro Viewer allows you to view your General Summary report from a simple interface.  More reports and features will be added in future releases.

It is still in development, so please let us know of any bugs or if you have suggestions. 
</source>
        <translation>Le Vantiro Viewer vous permet de consulter votre rapport Résumé général dans une interface simple.  D’autres rapports et fonctions viendront dans les prochaines versions.

Le programme est encore en développement&#xa0;: n’hésitez pas à nous signaler des bogues ou à nous faire part de vos suggestions. 
</translation>
    </message>
    <message>
        <source>%1 is made and published by Vantiro.</source>
        <translation>%1 est conçu et publié par Vantiro.</translation>
    </message>
    <message>
        <source>Available memory: %1 MB</source>
        <translation>Mémoire disponible&#xa0;: %1 Mo</translation>
    </message>
    <message>
        <source>Processors: %1 x %2</source>
        <translation>Processeurs&#xa0;: %1 x %2</translation>
    </message>
    <message>
        <source>Available memory: unknown</source>
        <translation>Mémoire disponible&#xa0;: inconnue</translation>
    </message>
</context>
<context>
    <name>AccessibleCellText</name>
    <message>
        <source>no label</source>
        <translation>sans libellé</translation>
    </message>
    <message>
        <source>Page Views, no value</source>
        <translation>Pages vues, aucune valeur</translation>
    </message>
    <message>
        <source>Unique Visitors, no value</source>
        <translation>Visiteurs uniques, aucune valeur</translation>
    </message>
    <message>
        <source>Return Visitors, no value</source>
        <translation>Visiteurs fidèles, aucune valeur</translation>
    </message>
    <message>
        <source>Total Visitors, no value</source>
        <translation>Total visiteurs, aucune valeur</translation>
    </message>
    <message>
        <source>Page Views %1</source>
        <translation>Pages vues %1</translation>
    </message>
    <message>
        <source>Unique Visitors %1</source>
        <translation>Visiteurs uniques %1</translation>
    </message>
    <message>
        <source>Return Visitors %1</source>
        <translation>Visiteurs fidèles %1</translation>
    </message>
    <message>
        <source>Total Visitors %1</source>
        <translation>Total visiteurs %1</translation>
    </message>
    <message>
        <source>no trend</source>
        <translation>aucune tendance</translation>
    </message>
    <message>
        <source>no value from yesterday yet</source>
        <translation>pas encore de valeur d’hier</translation>
    </message>
    <message>
        <source>up %1 since yesterday</source>
        <translation>%1 de plus qu’hier</translation>
    </message>
    <message>
        <source>down %1 since yesterday</source>
        <translation>%1 de moins qu’hier</translation>
    </message>
    <message>
        <source>unchanged since yesterday</source>
        <translation>inchangé depuis hier</translation>
    </message>
    <message>
        <source>%1, %2, %3, %4, %5, %6, %7</source>
        <comment>a site, its row&apos;s label, counters and trend</comment>
        <translation>%1, %2, %3, %4, %5, %6, %7</translation>
    </message>
    <message>
        <source>Site %1, %2</source>
        <comment>a site and its first row&apos;s trend</comment>
        <translation>Site %1, %2</translation>
    </message>
</context>
<context>
    <name>AlertRule</name>
    <message>
        <source>minute</source>
        <translation>minute</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 minutes</translation>
    </message>
    <message>
        <source>hour</source>
        <translation>heure</translation>
    </message>
    <message>
        <source>%1 hours</source>
        <translation>%1 heures</translation>
    </message>
    <message>
        <source>the last minute</source>
        <translation>la dernière minute</translation>
    </message>
    <message>
        <source>the last %1 minutes</source>
        <translation>les %1 dernières minutes</translation>
    </message>
    <message>
        <source>the last hour</source>
        <translation>la dernière heure</translation>
    </message>
    <message>
        <source>the last %1 hours</source>
        <translation>les %1 dernières heures</translation>
    </message>
    <message>
        <source>%1: no %2 for %3, when there usually are about %4; is the site&apos;s tracking still in place?</source>
        <translation>%1&#xa0;: pas de %2 depuis %3, alors qu’il y en a d’habitude environ %4&#xa0;; le suivi du site est-il toujours en place&#xa0;?</translation>
    </message>
    <message>
        <source>%1: %2× the usual %3 in %4</source>
        <translation>%1&#xa0;: %2× plus de %3 que d’habitude sur %4</translation>
    </message>
    <message>
        <source>%1: %2 fell to %3 in %4, where %5 are usual</source>
        <translation>%1&#xa0;: %2 tombées à %3 sur %4, alors qu’il y en a d’habitude %5</translation>
    </message>
</context>
<context>
    <name>AutoUpgrader</name>
    <message>
        <source>Application update wizard</source>
        <translation>Assistant de mise à jour</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Non</translation>
    </message>
    <message>
        <source>Newer version not found. You actually are
using most recent version of this program.</source>
        <translation>Aucune version plus récente trouvée. Vous utilisez
déjà la dernière version de ce programme.</translation>
    </message>
    <message>
        <source>File which contains upgrade information was not found on developer&apos;s site.</source>
        <translation>Le fichier des informations de mise à jour est introuvable sur le site de l’éditeur.</translation>
    </message>
    <message>
        <source>Connection with remote server lost.

Please restore connection and try to
upgrade this software again later.</source>
        <translation>La connexion au serveur a été perdue.

Rétablissez la connexion et réessayez
la mise à jour plus tard.</translation>
    </message>
    <message>
        <source>A newer version of [b]%1[] was released.
%2
Do you want to update your version with the latest one?</source>
        <translation>Une version plus récente de [b]%1[] est disponible.
%2
Voulez-vous passer à la dernière version&#xa0;?</translation>
    </message>
    <message>
        <source>&amp;Later</source>
        <translation>&amp;Plus tard</translation>
    </message>
    <message>
        <source>Error #%1</source>
        <translation>Erreur #%1</translation>
    </message>
    <message>
        <source>File %1 not found or inaccessible.

Try to skip this file and continue upgrade?</source>
        <translation>Fichier %1 introuvable ou inaccessible.

Ignorer ce fichier et poursuivre la mise à jour&#xa0;?</translation>
    </message>
    <message>
        <source>The update is not completed.
Would you like to abort upgrading?</source>
        <translation>La mise à jour n’est pas terminée.
Voulez-vous l’interrompre&#xa0;?</translation>
    </message>
    <message>
        <source>Software update failed. Error Id: 1x001. Please try again later.</source>
        <translation>La mise à jour du logiciel a échoué. Code d’erreur&#xa0;: 1x001. Veuillez réessayer plus tard.</translation>
    </message>
    <message>
        <source>The update of %1 failed: %2.

Nothing was installed; this version keeps running.</source>
        <translation>La mise à jour de %1 a échoué&#xa0;: %2.

Rien n’a été installé&#xa0;; cette version continue de fonctionner.</translation>
    </message>
    <message>
        <source>%1 is installed for all users of this computer, in a folder it cannot change itself.

Updates of it come through the system&apos;s package manager.</source>
        <translation>%1 est installé pour tous les utilisateurs de cet ordinateur, dans un dossier qu’il ne peut pas modifier lui-même.

Ses mises à jour passent par le gestionnaire de paquets du système.</translation>
    </message>
    <message>
        <source>the signature of &quot;%1&quot; could not be fetched (status %2)</source>
        <translation>la signature de «&#xa0;%1&#xa0;» n’a pas pu être téléchargée (statut %2)</translation>
    </message>
    <message>
        <source>the update information names no web page to open</source>
        <translation>les informations de mise à jour n’indiquent aucune page web à ouvrir</translation>
    </message>
    <message>
        <source>the address &quot;%1&quot; names no file</source>
        <translation>l’adresse «&#xa0;%1&#xa0;» ne désigne aucun fichier</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be written (%2)</source>
        <translation>«&#xa0;%1&#xa0;» n’a pas pu être écrit (%2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be read (%2)</source>
        <translation>«&#xa0;%1&#xa0;» n’a pas pu être lu (%2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be verified as the publisher&apos;s (%2)</source>
        <translation>impossible de vérifier que «&#xa0;%1&#xa0;» provient de l’éditeur (%2)</translation>
    </message>
    <message>
        <source>the hand-over could not be started (%1)</source>
        <translation>le transfert n’a pas pu être lancé (%1)</translation>
    </message>
    <message>
        <source>A check for a newer version of %1 is already running.</source>
        <translation>La recherche d’une version plus récente de %1 est déjà en cours.</translation>
    </message>
    <message>
        <source>The server did not send %1 in time.

Please try to upgrade this software again later.</source>
        <translation>Le serveur n’a pas envoyé %1 à temps.

Veuillez réessayer la mise à jour plus tard.</translation>
    </message>
    <message>
        <source>the update information lists a file outside the service: &quot;%1&quot;</source>
        <translation>les informations de mise à jour désignent un fichier hors du service&#xa0;: «&#xa0;%1&#xa0;»</translation>
    </message>
</context>
<context>
    <name>AutostartEntry</name>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>le dossier %1 ne peut pas être créé</translation>
    </message>
    <message>
        <source>the program&apos;s path %1 is not absolute</source>
        <translation>le chemin du programme %1 n&apos;est pas absolu</translation>
    </message>
    <message>
        <source>the program&apos;s path holds the control character U+%1, which a desktop entry cannot hold</source>
        <translation>le chemin du programme contient le caractère de contrôle U+%1, qu&apos;une entrée de bureau ne peut pas contenir</translation>
    </message>
    <message>
        <source>the program&apos;s path holds a %, with which GNOME&apos;s desktop would not start it</source>
        <translation>le chemin du programme contient un %, avec lequel le bureau GNOME ne le lancerait pas</translation>
    </message>
</context>
<context>
    <name>CounterRises</name>
    <message>
        <source>%1 +%2 page view</source>
        <translation>%1 +%2 page vue</translation>
    </message>
    <message>
        <source>%1 +%2 page views</source>
        <translation>%1 +%2 pages vues</translation>
    </message>
</context>
<context>
    <name>DesktopAlertWindow</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>DesktopNotifications</name>
    <message>
        <source>Open report</source>
        <translation>Ouvrir le rapport</translation>
    </message>
</context>
<context>
    <name>HandOverLauncher</name>
    <message>
        <source>cannot write %1: %2</source>
        <translation>impossible d’écrire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>cannot create a private folder in %1</source>
        <translation>impossible de créer un dossier privé dans %1</translation>
    </message>
    <message>
        <source>the hand-over helper is missing from the program</source>
        <translation>le programme de transfert manque au logiciel</translation>
    </message>
    <message>
        <source>cannot create %1</source>
        <translation>impossible de créer %1</translation>
    </message>
    <message>
        <source>the hand-over helper could not be started</source>
        <translation>le programme de transfert n’a pas pu être lancé</translation>
    </message>
</context>
<context>
    <name>HistoryController</name>
    <message>
        <source>History off: %1. &quot;Forget history&quot; begins a new one.</source>
        <translation>Historique désactivé&#xa0;: %1. «&#xa0;Effacer l’historique&#xa0;» en commence un nouveau.</translation>
    </message>
</context>
<context>
    <name>HistoryFile</name>
    <message>
        <source>cannot create the history&apos;s folder %1</source>
        <translation>impossible de créer le dossier de l’historique %1</translation>
    </message>
    <message>
        <source>%1 is a symbolic link; the history is kept only in a file of its own</source>
        <translation>%1 est un lien symbolique&#xa0;; l’historique n’est tenu que dans un fichier qui lui est propre</translation>
    </message>
    <message>
        <source>cannot create %1: %2</source>
        <translation>impossible de créer %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>cannot use the history</source>
        <translation>impossible d’utiliser l’historique</translation>
    </message>
    <message>
        <source>the SQLite driver of Qt SQL is missing</source>
        <translation>le pilote SQLite de Qt SQL est absent</translation>
    </message>
    <message>
        <source>cannot open the history</source>
        <translation>impossible d’ouvrir l’historique</translation>
    </message>
    <message>
        <source>cannot read the history</source>
        <translation>impossible de lire l’historique</translation>
    </message>
    <message>
        <source>the history was written by a newer version (layout %1)</source>
        <translation>l’historique a été écrit par une version plus récente (format %1)</translation>
    </message>
    <message>
        <source>cannot change the history</source>
        <translation>impossible de modifier l’historique</translation>
    </message>
    <message>
        <source>cannot bring the history up to date</source>
        <translation>impossible de mettre l’historique à jour</translation>
    </message>
    <message>
        <source>cannot write the history</source>
        <translation>impossible d’écrire l’historique</translation>
    </message>
    <message>
        <source>cannot thin the history</source>
        <translation>impossible d’alléger l’historique</translation>
    </message>
    <message>
        <source>the file is another program&apos;s database, not a history</source>
        <translation>le fichier est la base de données d’un autre programme, pas un historique</translation>
    </message>
</context>
<context>
    <name>HistoryWorker</name>
    <message>
        <source>page views</source>
        <translation>pages vues</translation>
    </message>
    <message>
        <source>History waiting: %1. The last reports are kept in memory and written when the file answers.</source>
        <translation>Historique en attente&#xa0;: %1. Les derniers rapports restent en mémoire et seront écrits dès que le fichier répondra.</translation>
    </message>
    <message>
        <source>History begun anew: the file could not be used (%1); it was set aside as %2.</source>
        <translation>Historique recommencé&#xa0;: le fichier était inutilisable (%1)&#xa0;; il a été mis de côté sous le nom %2.</translation>
    </message>
    <message>
        <source>cannot remove %1</source>
        <translation>impossible de supprimer %1</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>Impossible d’écrire dans %1</translation>
    </message>
</context>
<context>
    <name>InstanceLock</name>
    <message>
        <source>Cannot create the lock file %1: %2</source>
        <translation>Impossible de créer le fichier de verrou %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot remove the foreign file %1: %2</source>
        <translation>Impossible de supprimer le fichier étranger %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot lock %1: %2</source>
        <translation>Impossible de verrouiller %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Another user&apos;s file stands at %1: %2</source>
        <translation>Un fichier d’un autre utilisateur se trouve à l’emplacement %1&#xa0;: %2</translation>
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
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Déconnexion</translation>
    </message>
    <message>
        <source>Settings </source>
        <translation>Paramètres </translation>
    </message>
    <message>
        <source>&amp;Username:</source>
        <translation>Nom d’&amp;utilisateur&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>Mot de &amp;passe&#xa0;:</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Forget history</source>
        <translation>Effacer l’historique</translation>
    </message>
    <message>
        <source>×</source>
        <translation>×</translation>
    </message>
    <message>
        <source> General Summary </source>
        <translation> Résumé général </translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source> Accoun&amp;t Information </source>
        <translation> Informations du &amp;compte </translation>
    </message>
    <message>
        <source>Save Pass&amp;word</source>
        <translation>Enre&amp;gistrer le mot de passe</translation>
    </message>
    <message>
        <source> Pr&amp;eferences </source>
        <translation> Préfé&amp;rences </translation>
    </message>
    <message>
        <source>Auto l&amp;ogin on start up</source>
        <translation>Connexion automati&amp;que au démarrage</translation>
    </message>
    <message>
        <source>Auto &amp;refresh every 10 minutes</source>
        <translation>Actualiser automatiquement toutes les 10 m&amp;inutes</translation>
    </message>
    <message>
        <source>Show &amp;alert when new data is received</source>
        <translation>Afficher une a&amp;lerte à l’arrivée de nouvelles données</translation>
    </message>
    <message>
        <source>Auto check for software up&amp;dates</source>
        <translation>Rechercher automatiquement les mises à &amp;jour</translation>
    </message>
    <message>
        <source>Use desktop &amp;notifications</source>
        <translation>Utiliser les &amp;notifications du bureau</translation>
    </message>
    <message>
        <source>Start at lo&amp;gin</source>
        <translation>Lancer à l’ou&amp;verture de session</translation>
    </message>
    <message>
        <source> H&amp;istory </source>
        <translation> Hi&amp;storique </translation>
    </message>
    <message>
        <source>&amp;Keep a history of reports</source>
        <translation>C&amp;onserver l’historique des rapports</translation>
    </message>
    <message>
        <source>Alert on &amp;spikes, drops and silence</source>
        <translation>Alerter en cas de pic, de chute ou de silenc&amp;e</translation>
    </message>
    <message>
        <source>Alert fa&amp;ctor (N times, or 1/N of, the usual):</source>
        <translation>Fac&amp;teur d’alerte (N fois la normale, ou 1/N)&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Export Report...</source>
        <translation>&amp;Exporter le rapport...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;About Vantiro Desktop...</source>
        <translation>À &amp;propos de Vantiro Desktop...</translation>
    </message>
    <message>
        <source>Online &amp;Support...</source>
        <translation>A&amp;ssistance en ligne...</translation>
    </message>
    <message>
        <source>User &amp;Forum...</source>
        <translation>&amp;Forum des utilisateurs...</translation>
    </message>
    <message>
        <source>Check for Software &amp;Updates...</source>
        <translation>Rechercher des mises à &amp;jour...</translation>
    </message>
    <message>
        <source>Alert only when the num&amp;bers changed</source>
        <translation>Alerter seulement quan&amp;d les chiffres changent</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Account Information</source>
        <translation>Informations du compte</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>General Summary</source>
        <translation>Résumé général</translation>
    </message>
</context>
<context>
    <name>MessageBoxDialogs</name>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>No web browser could be started to open this page. You can copy its address and open it yourself:

%1</source>
        <translation>Aucun navigateur web n’a pu être lancé pour ouvrir cette page. Vous pouvez copier son adresse et l’ouvrir vous-même&#xa0;:

%1</translation>
    </message>
</context>
<context>
    <name>MinisignVerifier</name>
    <message>
        <source>no usable update key is built into the program</source>
        <translation>aucune clé de mise à jour utilisable n’est intégrée au programme</translation>
    </message>
    <message>
        <source>the signature file is not in the minisign format</source>
        <translation>le fichier de signature n’est pas au format minisign</translation>
    </message>
    <message>
        <source>the signature line is not valid</source>
        <translation>la ligne de signature n’est pas valide</translation>
    </message>
    <message>
        <source>only prehashed (&quot;ED&quot;) signatures are accepted</source>
        <translation>seules les signatures préhachées («&#xa0;ED&#xa0;») sont acceptées</translation>
    </message>
    <message>
        <source>the file was signed with another key</source>
        <translation>le fichier a été signé avec une autre clé</translation>
    </message>
    <message>
        <source>the file does not match its signature</source>
        <translation>le fichier ne correspond pas à sa signature</translation>
    </message>
    <message>
        <source>the global signature line is not valid</source>
        <translation>la ligne de signature globale n’est pas valide</translation>
    </message>
    <message>
        <source>the trusted comment does not match its signature</source>
        <translation>le commentaire de confiance ne correspond pas à sa signature</translation>
    </message>
    <message>
        <source>the signature was made for another file</source>
        <translation>la signature a été faite pour un autre fichier</translation>
    </message>
    <message>
        <source>the signature names no version</source>
        <translation>la signature n’indique aucune version</translation>
    </message>
    <message>
        <source>the signature was made for another version</source>
        <translation>la signature a été faite pour une autre version</translation>
    </message>
</context>
<context>
    <name>ProgramVersion</name>
    <message>
        <source>Version %1.%2 (Build %3.%4)</source>
        <translation>Version %1.%2 (build %3.%4)</translation>
    </message>
</context>
<context>
    <name>ReportExport</name>
    <message>
        <source>Site</source>
        <translation>Site</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>Ligne</translation>
    </message>
</context>
<context>
    <name>ReportLoader</name>
    <message>
        <source>General Summary Report update complete.</source>
        <translation>Le rapport Résumé général a été mis à jour.</translation>
    </message>
    <message>
        <source>Generated: %1</source>
        <translation>Généré le %1</translation>
    </message>
</context>
<context>
    <name>ReportPage</name>
    <message>
        <source>Export Report</source>
        <translation>Exporter le rapport</translation>
    </message>
    <message>
        <source>General Summary.csv</source>
        <translation>Résumé général.csv</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>Fichiers CSV (*.csv);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>The report could not be written to %1: %2.</source>
        <translation>Impossible d’écrire le rapport dans %1&#xa0;: %2.</translation>
    </message>
</context>
<context>
    <name>ReportTreeModel</name>
    <message>
        <source>Site Name</source>
        <translation>Nom du site</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Données</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <source>Site</source>
        <translation>Site</translation>
    </message>
    <message>
        <source>Page Views</source>
        <translation>Pages vues</translation>
    </message>
    <message>
        <source>Unique Visitors</source>
        <translation>Visiteurs uniques</translation>
    </message>
    <message>
        <source>Return Visitors</source>
        <translation>Visiteurs fidèles</translation>
    </message>
    <message>
        <source>Total Visitors</source>
        <translation>Total visiteurs</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Tendance</translation>
    </message>
</context>
<context>
    <name>SavedPassword</name>
    <message>
        <source>Your password could not be saved because no keyring is available on this desktop. You will need to enter it at the next start.</source>
        <translation>Votre mot de passe n’a pas pu être enregistré, car aucun trousseau de clés n’est disponible sur ce bureau. Vous devrez le saisir de nouveau au prochain démarrage.</translation>
    </message>
    <message>
        <source>Your password was not saved: the keyring&apos;s request was cancelled. You will need to enter it at the next start.</source>
        <translation>Votre mot de passe n’a pas été enregistré&#xa0;: la demande du trousseau a été annulée. Vous devrez le saisir au prochain démarrage.</translation>
    </message>
</context>
<context>
    <name>SessionWorkflow</name>
    <message>
        <source>Logging into Vantiro...</source>
        <translation>Connexion à Vantiro...</translation>
    </message>
    <message>
        <source>Logging in...</source>
        <translation>Connexion...</translation>
    </message>
    <message>
        <source>Downloading General Summary report...</source>
        <translation>Téléchargement du rapport Résumé général...</translation>
    </message>
    <message>
        <source>Downloading General Summary...</source>
        <translation>Téléchargement du Résumé général...</translation>
    </message>
    <message>
        <source>Logging out...</source>
        <translation>Déconnexion...</translation>
    </message>
    <message>
        <source>Waiting for the network…</source>
        <translation>En attente du réseau…</translation>
    </message>
    <message>
        <source>Connection to Vantiro failed.</source>
        <translation>La connexion à Vantiro a échoué.</translation>
    </message>
    <message>
        <source>The settings could not be saved: %1.
<byte value="xd"/>Exit without saving them?</source>
        <translation>Les paramètres n’ont pas pu être enregistrés&#xa0;: %1.
<byte value="xd"/>Quitter sans les enregistrer&#xa0;?</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Vantiro did not answer in time</source>
        <translation>Vantiro n’a pas répondu à temps</translation>
    </message>
    <message>
        <source>Vantiro&apos;s answer cannot be read</source>
        <translation>La réponse de Vantiro est illisible</translation>
    </message>
    <message>
        <source>Vantiro cannot be reached</source>
        <translation>Vantiro est injoignable</translation>
    </message>
    <message>
        <source>Vantiro answers with HTTP status %1</source>
        <translation>Vantiro répond avec le statut HTTP %1</translation>
    </message>
    <message>
        <source>%1 since %2; next try %3.</source>
        <translation>%1 depuis %2&#xa0;; prochain essai à %3.</translation>
    </message>
    <message>
        <source>Report of %1.</source>
        <translation>Rapport de %1.</translation>
    </message>
    <message>
        <source>The account could not be saved: %1. Make the settings file writable and log in again.</source>
        <translation>Le compte n’a pas pu être enregistré&#xa0;: %1. Rendez le fichier de paramètres accessible en écriture et reconnectez-vous.</translation>
    </message>
</context>
<context>
    <name>SettingsLocation</name>
    <message>
        <source>The folder of %1 can no longer be written to, so the settings cannot be saved there. They have been copied to %2, where they are saved from now on.</source>
        <translation>Le dossier de %1 n&apos;est plus accessible en écriture, les paramètres ne peuvent donc plus y être enregistrés. Ils ont été copiés dans %2, où ils sont désormais enregistrés.</translation>
    </message>
    <message>
        <source>The folder of %1 can no longer be written to, so the settings cannot be saved there, and they could not be copied to %2 (%3). The settings are saved in %2 from now on.</source>
        <translation>Le dossier de %1 n&apos;est plus accessible en écriture, les paramètres ne peuvent donc plus y être enregistrés, et ils n&apos;ont pas pu être copiés dans %2 (%3). Les paramètres sont désormais enregistrés dans %2.</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Preferences Saved.</source>
        <translation>Préférences enregistrées.</translation>
    </message>
    <message>
        <source>The autostart entry %1 could not be written: %2.</source>
        <translation>Impossible d’écrire l’entrée de démarrage automatique %1&#xa0;: %2.</translation>
    </message>
    <message>
        <source>The autostart entry %1 could not be removed: %2.</source>
        <translation>Impossible de supprimer l’entrée de démarrage automatique %1&#xa0;: %2.</translation>
    </message>
    <message>
        <source>Forget History</source>
        <translation>Effacer l’historique</translation>
    </message>
    <message>
        <source>Delete every report kept in the history? The trends start again from the next report.</source>
        <translation>Supprimer tous les rapports conservés dans l’historique&#xa0;? Les tendances repartiront du prochain rapport.</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 n’existe pas</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 n’est pas un dossier</translation>
    </message>
    <message>
        <source>%1 belongs to another user</source>
        <translation>%1 appartient à un autre utilisateur</translation>
    </message>
    <message>
        <source>others may write to %1</source>
        <translation>d’autres peuvent écrire dans %1</translation>
    </message>
    <message>
        <source>cannot make %1: %2</source>
        <translation>impossible de créer %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>No private folder for the lock of %1: %2.</source>
        <translation>Aucun dossier privé pour le verrou de %1&#xa0;: %2.</translation>
    </message>
    <message>
        <source>%1 is already running, hidden in the tray; &quot;vantiro-viewer --show&quot; shows its window.</source>
        <translation>%1 est déjà en cours d’exécution, masqué dans la zone de notification&#xa0;; «&#xa0;vantiro-viewer --show&#xa0;» affiche sa fenêtre.</translation>
    </message>
    <message>
        <source>%1 is not running.</source>
        <translation>%1 n’est pas en cours d’exécution.</translation>
    </message>
    <message>
        <source>%1 is running, but does not say how it stands.</source>
        <translation>%1 est en cours d’exécution, mais ne dit pas où il en est.</translation>
    </message>
</context>
<context>
    <name>StatusReadout</name>
    <message>
        <source>Page Views</source>
        <translation>Pages vues</translation>
    </message>
    <message>
        <source>Unique Visitors</source>
        <translation>Visiteurs uniques</translation>
    </message>
    <message>
        <source>Return Visitors</source>
        <translation>Visiteurs fidèles</translation>
    </message>
    <message>
        <source>Total Visitors</source>
        <translation>Total visiteurs</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>No report is shown.</source>
        <translation>Aucun rapport n’est affiché.</translation>
    </message>
    <message>
        <source>Report of %1; sites: %2</source>
        <translation>Rapport de %1&#xa0;; sites&#xa0;: %2</translation>
    </message>
    <message>
        <source>Report; sites: %1</source>
        <translation>Rapport&#xa0;; sites&#xa0;: %1</translation>
    </message>
    <message>
        <source>(%1)</source>
        <translation>(%1)</translation>
    </message>
    <message>
        <source>not connected</source>
        <translation>non connecté</translation>
    </message>
    <message>
        <source>logging in</source>
        <translation>connexion en cours</translation>
    </message>
    <message>
        <source>logged in</source>
        <translation>connecté</translation>
    </message>
    <message>
        <source>loading the report</source>
        <translation>chargement du rapport</translation>
    </message>
    <message>
        <source>logging out</source>
        <translation>déconnexion en cours</translation>
    </message>
    <message>
        <source>waiting for the network</source>
        <translation>en attente du réseau</translation>
    </message>
    <message>
        <source>cannot reach Vantiro, trying again</source>
        <translation>Vantiro injoignable, nouvel essai à venir</translation>
    </message>
    <message>
        <source>logged off</source>
        <translation>déconnecté</translation>
    </message>
    <message>
        <source>logged off after a failure</source>
        <translation>déconnecté après un échec</translation>
    </message>
    <message>
        <source>ending</source>
        <translation>fermeture en cours</translation>
    </message>
</context>
<context>
    <name>TCommunicatorForm</name>
    <message>
        <source>Error id: 0x002.</source>
        <translation>Code d’erreur&#xa0;: 0x002.</translation>
    </message>
    <message>
        <source>Please make sure you are connected to the Internet and try again.</source>
        <translation>Vérifiez que vous êtes connecté à Internet et réessayez.</translation>
    </message>
    <message>
        <source>Contact tech support at %1 if the problem persists.</source>
        <translation>Si le problème persiste, contactez l’assistance technique sur %1.</translation>
    </message>
    <message>
        <source>Error Id: 0x%1.</source>
        <translation>Code d’erreur&#xa0;: 0x%1.</translation>
    </message>
    <message>
        <source>Please visit %1 and submit a trouble ticket.</source>
        <translation>Rendez-vous sur %1 pour signaler le problème.</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Not Connected</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Logged In</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Logged Off</source>
        <translation>Déconnecté</translation>
    </message>
    <message>
        <source>%1. The report stays; Vantiro Viewer tries again by itself.</source>
        <translation>%1. Le rapport reste affiché&#xa0;; Vantiro Viewer réessaie de lui-même.</translation>
    </message>
    <message>
        <source>Vantiro can be reached again.</source>
        <translation>Vantiro est de nouveau joignable.</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>Affic&amp;hage</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Actualiser</translation>
    </message>
    <message>
        <source>Retry &amp;Now</source>
        <translation>&amp;Réessayer maintenant</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>General Summary</source>
        <translation>Résumé général</translation>
    </message>
</context>
<context>
    <name>TTreeViewForm</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Tout &amp;sélectionner</translation>
    </message>
    <message>
        <source>Show &amp;Trend</source>
        <translation>Afficher la &amp;tendance</translation>
    </message>
    <message>
        <source>&amp;Report Order</source>
        <translation>Ordre du &amp;rapport</translation>
    </message>
    <message>
        <source>Sort Sites by &amp;Change</source>
        <translation>Trier les sites par é&amp;volution</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message>
        <source>General Summary</source>
        <translation>Résumé général</translation>
    </message>
    <message>
        <source>The sites of the report with their rows and counters; the trend compares with the same time yesterday</source>
        <translation>Les sites du rapport avec leurs lignes et leurs compteurs ; la tendance compare avec la même heure hier</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Online Support...</source>
        <translation>Assistance en ligne...</translation>
    </message>
    <message>
        <source>User Forum...</source>
        <translation>Forum des utilisateurs...</translation>
    </message>
    <message>
        <source>Update Software...</source>
        <translation>Mettre à jour le logiciel...</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Masquer</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Waiting for the network</source>
        <translation>En attente du réseau</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Logged off</source>
        <translation>Déconnecté</translation>
    </message>
    <message>
        <source>Last report: %1</source>
        <translation>Dernier rapport&#xa0;: %1</translation>
    </message>
    <message>
        <source>Retry Now</source>
        <translation>Réessayer maintenant</translation>
    </message>
</context>
<context>
    <name>TrendChartView</name>
    <message>
        <source>%1 at %2</source>
        <translation>%1 à %2</translation>
    </message>
</context>
<context>
    <name>TrendChartWindow</name>
    <message>
        <source>Page Views</source>
        <translation>Pages vues</translation>
    </message>
    <message>
        <source>Unique Visitors</source>
        <translation>Visiteurs uniques</translation>
    </message>
    <message>
        <source>Return Visitors</source>
        <translation>Visiteurs fidèles</translation>
    </message>
    <message>
        <source>Total Visitors</source>
        <translation>Total visiteurs</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>&amp;Exporter en CSV...</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Tendance</translation>
    </message>
    <message>
        <source>Trend of %1</source>
        <translation>Tendance de %1</translation>
    </message>
    <message>
        <source>The history cannot be read: %1</source>
        <translation>Impossible de lire l’historique&#xa0;: %1</translation>
    </message>
    <message>
        <source>Export Trend</source>
        <translation>Exporter la tendance</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Fichiers CSV (*.csv)</translation>
    </message>
    <message>
        <source>The trend could not be saved to %1</source>
        <translation>Impossible d’enregistrer la tendance dans %1</translation>
    </message>
    <message>
        <source>Solid: this span. Dashed: the span before, laid over it. Point at a line, or use the arrow keys, to read its value.</source>
        <translation>Trait plein&#xa0;: cette période. Tirets&#xa0;: la période précédente, superposée. Pointez une courbe, ou utilisez les flèches, pour lire sa valeur.</translation>
    </message>
    <message>
        <source>Show as &amp;Table</source>
        <translation>Afficher en &amp;tableau</translation>
    </message>
    <message>
        <source>Trend as a table</source>
        <translation>Tendance en tableau</translation>
    </message>
    <message>
        <source>Span</source>
        <translation>Période</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>This span</source>
        <translation>Cette période</translation>
    </message>
    <message>
        <source>Span before</source>
        <translation>Période précédente</translation>
    </message>
</context>
<context>
    <name>TrendSeries</name>
    <message>
        <source>Day</source>
        <translation>Jour</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Semaine</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Mois</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Année</translation>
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
        <translation>Assistant de mise à jour</translation>
    </message>
    <message>
        <source>Downloading files...</source>
        <translation>Téléchargement des fichiers...</translation>
    </message>
    <message>
        <source>Current file</source>
        <translation>Fichier en cours</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Tous les fichiers</translation>
    </message>
    <message>
        <source>&amp;Next &gt;</source>
        <translation>&amp;Suivant &gt;</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Preparing. . .</source>
        <translation>Préparation. . .</translation>
    </message>
    <message>
        <source>Downloading %1 of %2</source>
        <translation>Téléchargement du fichier %1 sur %2</translation>
    </message>
    <message>
        <source>Estimated time left: %1:%2:%3</source>
        <translation>Temps restant estimé&#xa0;: %1:%2:%3</translation>
    </message>
    <message>
        <source>File size: %1 Kb</source>
        <translation>Taille du fichier&#xa0;: %L1 Ko</translation>
    </message>
    <message>
        <source>Transfer rate: %1 Kb/s</source>
        <translation>Débit&#xa0;: %L1 Ko/s</translation>
    </message>
    <message>
        <source>Upgrade completed!</source>
        <translation>Mise à jour terminée&#xa0;!</translation>
    </message>
    <message>
        <source>The update of %1 has been successfully completed.

Press the OK button to restart program.</source>
        <translation>La mise à jour de %1 s’est terminée avec succès.

Cliquez sur OK pour redémarrer le programme.</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
</TS>
