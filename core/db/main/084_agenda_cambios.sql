-- What the agenda keeps of each appointment's changes, so that a save from another workstation
-- and a calendar file read back never undo a later change without telling:
--   SECUENCIA     how many times the appointment has changed (0 when made); a calendar file
--                 carries it as the event's SEQUENCE
--   MODIFICADO    when it last changed, in the office's local time (the event's LAST-MODIFIED,
--                 written in UTC)
--   ZONA_HORARIA  the time zone a recurring appointment repeats in, when it is not the office's:
--                 an IANA name ("America/New_York"), "UTC" or a fixed offset ("UTC+01:00"); its
--                 INICIO and FINISH stay in the office's local time, its rule counts in that zone
--   AVISO_ACTUACION the reminder time of the case action (HORAAVISO) that INSERTA_AGENDA last
--                 placed the appointment at: while the action keeps that time, the appointment
--                 keeps the times and repetition the user gave it in the agenda
--
-- A change is any new value of what the appointment shows or how it repeats (kind, pattern and
-- occurrence, start, end, options, subject, visit type, message, reminder, state, label, owner,
-- client, zone); rewriting the same values, the link to a calendar event (SYNCIDFIELD) or the
-- derived range (ACTUALSTART, ACTUALFINISH) is none. The reading of a calendar file writes the
-- event's own stamps instead, holding the context variable AGENDA_SELLO_FICHERO = 'S' of its
-- transaction (RDB$SET_CONTEXT('USER_TRANSACTION', 'AGENDA_SELLO_FICHERO', 'S')): its SECUENCIA
-- and MODIFICADO are kept as written (MODIFICADO NULL: now).
ALTER TABLE AGENDA ADD SECUENCIA INTEGER DEFAULT 0;
ALTER TABLE AGENDA ADD MODIFICADO DATE;
ALTER TABLE AGENDA ADD ZONA_HORARIA VARCHAR(64);
ALTER TABLE AGENDA ADD AVISO_ACTUACION DATE;

UPDATE AGENDA SET SECUENCIA = 0 WHERE SECUENCIA IS NULL;
-- The reminders already in the agenda stand where their actions put them.
UPDATE AGENDA G SET G.AVISO_ACTUACION =
  (SELECT A.HORAAVISO FROM EXPEDIENTES_ACTUACIONES A WHERE A.CODIGO = G.CODACTUACION)
 WHERE G.CODACTUACION IS NOT NULL;

SET TERM ^ ;

CREATE TRIGGER AGENDA_CAMBIOS FOR AGENDA ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'AGENDA_SELLO_FICHERO') IS NOT DISTINCT FROM 'S') THEN
  BEGIN
    NEW.SECUENCIA = COALESCE(NEW.SECUENCIA, 0);
    IF (NEW.MODIFICADO IS NULL) THEN NEW.MODIFICADO = CURRENT_TIMESTAMP;
    EXIT;
  END
  IF (INSERTING) THEN
  BEGIN
    NEW.SECUENCIA = 0;
    NEW.MODIFICADO = CURRENT_TIMESTAMP;
    EXIT;
  END
  NEW.SECUENCIA = OLD.SECUENCIA;
  NEW.MODIFICADO = OLD.MODIFICADO;
  IF (NEW.PARENTID IS DISTINCT FROM OLD.PARENTID OR NEW.TIPE IS DISTINCT FROM OLD.TIPE
      OR NEW.INICIO IS DISTINCT FROM OLD.INICIO OR NEW.FINISH IS DISTINCT FROM OLD.FINISH
      OR NEW.OPTIONS IS DISTINCT FROM OLD.OPTIONS OR NEW.CAPTION IS DISTINCT FROM OLD.CAPTION
      OR NEW.RECURRENCEINDEX IS DISTINCT FROM OLD.RECURRENCEINDEX
      OR NEW.RECURRENCEINFO IS DISTINCT FROM OLD.RECURRENCEINFO
      OR NEW.LOCATION IS DISTINCT FROM OLD.LOCATION OR NEW.MENSAGE IS DISTINCT FROM OLD.MENSAGE
      OR NEW.REMINDERDATE IS DISTINCT FROM OLD.REMINDERDATE
      OR NEW.REMINDERMINUTES IS DISTINCT FROM OLD.REMINDERMINUTES
      OR NEW.STATE IS DISTINCT FROM OLD.STATE OR NEW.LABELCOLOR IS DISTINCT FROM OLD.LABELCOLOR
      OR NEW.CODUSUARIO IS DISTINCT FROM OLD.CODUSUARIO OR NEW.CODCLIENTE IS DISTINCT FROM OLD.CODCLIENTE
      OR NEW.ZONA_HORARIA IS DISTINCT FROM OLD.ZONA_HORARIA) THEN
  BEGIN
    NEW.SECUENCIA = COALESCE(OLD.SECUENCIA, 0) + 1;
    NEW.MODIFICADO = CURRENT_TIMESTAMP;
  END
END^

SET TERM ; ^
