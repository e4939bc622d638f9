-- The reminder of a case action in the agenda. The actions window runs INSERTA_AGENDA after it
-- writes an action, in the same unit of work. With AVISO_EN_AGENDA 'S' the action has exactly
-- one appointment, the row of AGENDA that carries its CODACTUACION; otherwise it has none.
--
-- Codes of the agenda rows (shared with the agenda window):
--   TIPE        0 single appointment, 1 recurring master, 2 one occurrence changed alone,
--               3 one occurrence deleted
--   OPTIONS     bit 1 all-day, bit 2 reminder on
--   STATE       0 free, 1 tentative, 2 busy, 3 out of office
--   LABELCOLOR  the label's colour as a Windows BGR value, NULL for "Ninguno"
--
-- What a reminder row holds: TIPE 0, OPTIONS 2, STATE 2, LABELCOLOR NULL; INICIO the action's
-- HORAAVISO and FINISH INICIO plus AGENDA_CONFIGURACION.INTERVALO_CITAS minutes (30 when the
-- setting is missing or not positive), ACTUALSTART and ACTUALFINISH the same range;
-- REMINDERDATE INICIO and REMINDERMINUTES 0; CAPTION the first 200 characters of the action's
-- description; CODUSUARIO the action's user; CODCLIENTE the case file's principal own client
-- (NULL without one); CODACTUACION the action. A new row takes its ID from CODAGENDA.
-- Writing the reminder again keeps what the user chose in the agenda for it: options, state,
-- label, location and message.

-- One reminder per action (rows the user makes in the agenda leave CODACTUACION NULL).
CREATE UNIQUE INDEX UQ_AGENDA_CODACTUACION ON AGENDA (CODACTUACION);

SET TERM ^ ;

CREATE PROCEDURE INSERTA_AGENDA (CODACTUACION INTEGER) AS
DECLARE VARIABLE AVISO CHAR(1);
DECLARE VARIABLE INICIO DATE;
DECLARE VARIABLE FINAL DATE;
DECLARE VARIABLE CAPTION VARCHAR(200);
DECLARE VARIABLE USUARIO INTEGER;
DECLARE VARIABLE EXPEDIENTE INTEGER;
DECLARE VARIABLE CLIENTE INTEGER;
DECLARE VARIABLE MINUTOS INTEGER;
DECLARE VARIABLE ID INTEGER;
BEGIN
  AVISO = NULL;
  SELECT A.AVISO_EN_AGENDA, A.HORAAVISO, SUBSTRING(A.DESCRIPCION FROM 1 FOR 200), A.CODUSUARIO, A.CODEXPEDIENTE
    FROM EXPEDIENTES_ACTUACIONES A
   WHERE A.CODIGO = :CODACTUACION
    INTO :AVISO, :INICIO, :CAPTION, :USUARIO, :EXPEDIENTE;

  -- Without a reminder, or without its day (an empty date box writes 30.12.1899), the action
  -- has no appointment.
  IF (AVISO IS DISTINCT FROM 'S' OR INICIO IS NULL OR INICIO < '01.01.1900') THEN
  BEGIN
    DELETE FROM AGENDA WHERE CODACTUACION = :CODACTUACION;
    EXIT;
  END

  MINUTOS = NULL;
  SELECT FIRST 1 C.INTERVALO_CITAS FROM AGENDA_CONFIGURACION C ORDER BY C.CODIGO INTO :MINUTOS;
  IF (MINUTOS IS NULL OR MINUTOS <= 0) THEN MINUTOS = 30;
  FINAL = DATEADD(MINUTOS MINUTE TO INICIO);

  CLIENTE = NULL;
  SELECT FIRST 1 X.CODCLIENTE FROM EXPEDIENTES_CLIENTES X
   WHERE X.CODEXPEDIENTE = :EXPEDIENTE AND X.PRINCIPAL = 'S'
   ORDER BY X.CODIGO
    INTO :CLIENTE;

  ID = NULL;
  SELECT G.ID FROM AGENDA G WHERE G.CODACTUACION = :CODACTUACION INTO :ID;
  IF (ID IS NULL) THEN
  BEGIN
    EXECUTE PROCEDURE CODAGENDA RETURNING_VALUES :ID;
    INSERT INTO AGENDA (ID, TIPE, INICIO, FINISH, OPTIONS, CAPTION, REMINDERDATE, REMINDERMINUTES, STATE,
                        LABELCOLOR, ACTUALSTART, ACTUALFINISH, CODUSUARIO, CODCLIENTE, CODACTUACION)
      VALUES (:ID, 0, :INICIO, :FINAL, 2, :CAPTION, :INICIO, 0, 2,
              NULL, :INICIO, :FINAL, :USUARIO, :CLIENTE, :CODACTUACION);
  END
  ELSE
    UPDATE AGENDA G
       SET G.TIPE = 0, G.PARENTID = NULL, G.RECURRENCEINDEX = NULL, G.RECURRENCEINFO = NULL,
           G.INICIO = :INICIO, G.FINISH = :FINAL, G.ACTUALSTART = :INICIO, G.ACTUALFINISH = :FINAL,
           G.CAPTION = :CAPTION, G.REMINDERDATE = :INICIO, G.REMINDERMINUTES = 0,
           G.CODUSUARIO = :USUARIO, G.CODCLIENTE = :CLIENTE
     WHERE G.ID = :ID;
END^

SET TERM ; ^
