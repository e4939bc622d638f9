-- What the agenda's views and reminders read by: the appointments of a shown range (by kind and
-- start, the start window widened by the longest appointment, read from a descending index on
-- the length), the occurrences changed or deleted alone under their recurring appointment, and
-- the reminders due. A row's kind defaults to a single appointment (codes in
-- platform/agendacodigos.h).
ALTER TABLE AGENDA ALTER COLUMN TIPE SET DEFAULT 0;
UPDATE AGENDA SET TIPE = 0 WHERE TIPE IS NULL;
ALTER TABLE AGENDA ADD CONSTRAINT FK_AGENDA_PADRE FOREIGN KEY (PARENTID) REFERENCES AGENDA (ID);
CREATE INDEX IX_AGENDA_TIPO_INICIO ON AGENDA (TIPE, INICIO);
CREATE DESCENDING INDEX IX_AGENDA_DURACION ON AGENDA COMPUTED BY (FINISH - INICIO);
CREATE INDEX IX_AGENDA_AVISO ON AGENDA (REMINDERDATE);
