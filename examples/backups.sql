-- Two backups of one nightly plan: the first went well, the second ran out of space.
-- Severity 1 is information, 2 a warning and 4 an error. Columns that are left out keep their defaults.

CREATE TEMP TABLE lines (JobID, At, Severity, Code, Message);
INSERT INTO lines VALUES
  ('0A000000-0000-4000-8000-00000000600D', '2026-03-13 02:00:00', 1, 0,  'Backup of /srv/files started.'),
  ('0A000000-0000-4000-8000-00000000600D', '2026-03-13 02:00:04', 1, 0,  'Snapshot created.'),
  ('0A000000-0000-4000-8000-00000000600D', '2026-03-13 02:11:37', 1, 0,  'Backup finished: 18,204 files, 41 GB.'),
  ('0B000000-0000-4000-8000-000000000BAD', '2026-03-14 02:00:00', 1, 0,  'Backup of /srv/files started.'),
  ('0B000000-0000-4000-8000-000000000BAD', '2026-03-14 02:03:12', 2, 17, 'Skipped /srv/files/Büro/Übersicht.ods: the file is locked.'),
  ('0B000000-0000-4000-8000-000000000BAD', '2026-03-14 02:09:48', 4, 28, 'Could not store /srv/files/東京/報告.pdf: the vault is full.'),
  ('0B000000-0000-4000-8000-000000000BAD', '2026-03-14 02:09:49', 4, 1,  'Backup failed.');

INSERT INTO log_rows (WorkflowID, JobID, Time, Severity, Code, Message, TaskName, MachineName, Category)
SELECT '0C000000-0000-4000-8000-000000000001', JobID, unixepoch(At) * 1000, Severity, Code, Message,
       'Nightly backup', 'files-01', 'Backup'
FROM lines;
