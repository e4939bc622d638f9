-- A closed fiscal year is closed in the database: no line of it is added to, changed in or taken
-- from either journal (DIARIO, DIARIO_HISTORICO), whatever writes it (a window of the program,
-- a procedure that posts billing, a statement typed by hand). The writer gets the exception
-- E_EJERCICIO_CERRADO with the year in its text, and its statement is undone.
--
-- A line belongs to the fiscal year in EJERCICIO_CONTABLE; an update is looked at with the year
-- the line had and the one it takes.
--
-- What may still touch such lines:
--   * the closing itself writes its entries while the year is still open and marks it closed
--     last, in the same transaction;
--   * the undo of a closing marks the year open first and then deletes the closing's entries,
--     in the same transaction;
--   * the move of lines between DIARIO and DIARIO_HISTORICO when another year is activated
--     (VOLCADO_DIARIO) holds the marker: the context variable TRASPASO_DIARIO = 'S' of its own
--     transaction (RDB$SET_CONTEXT('USER_TRANSACTION', 'TRASPASO_DIARIO', 'S')), set and cleared
--     by that procedure.

CREATE EXCEPTION E_EJERCICIO_CERRADO 'El ejercicio está cerrado: no se pueden añadir, modificar ni eliminar sus apuntes';

SET TERM ^ ;

-- Refuses a write on a line of a closed year (see above). ANTERIOR: the year the line had (null
-- on an insert); NUEVO: the year it takes (null on a delete).
CREATE PROCEDURE COMPROBAR_EJERCICIO_ABIERTO (ANTERIOR INTEGER, NUEVO INTEGER) AS
DECLARE VARIABLE V_CERRADO INTEGER;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'TRASPASO_DIARIO') = 'S') THEN EXIT;
  V_CERRADO = NULL;
  SELECT FIRST 1 EJERCICIO FROM EJERCICIOS
    WHERE EJERCICIO IN (:ANTERIOR, :NUEVO) AND CERRADO = 'S'
    INTO :V_CERRADO;
  IF (V_CERRADO IS NOT NULL) THEN
    EXCEPTION E_EJERCICIO_CERRADO
      'El ejercicio ' || V_CERRADO || ' está cerrado: no se pueden añadir, modificar ni eliminar sus apuntes';
END^

CREATE TRIGGER DIARIO_EJERCICIO_CERRADO FOR DIARIO ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'TRASPASO_DIARIO') IS NOT DISTINCT FROM 'S') THEN EXIT;
  IF (INSERTING) THEN
    EXECUTE PROCEDURE COMPROBAR_EJERCICIO_ABIERTO (NULL, NEW.EJERCICIO_CONTABLE);
  ELSE IF (UPDATING) THEN
    EXECUTE PROCEDURE COMPROBAR_EJERCICIO_ABIERTO (OLD.EJERCICIO_CONTABLE, NEW.EJERCICIO_CONTABLE);
  ELSE
    EXECUTE PROCEDURE COMPROBAR_EJERCICIO_ABIERTO (OLD.EJERCICIO_CONTABLE, NULL);
END^

CREATE TRIGGER DIARIOH_EJERCICIO_CERRADO FOR DIARIO_HISTORICO ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'TRASPASO_DIARIO') IS NOT DISTINCT FROM 'S') THEN EXIT;
  IF (INSERTING) THEN
    EXECUTE PROCEDURE COMPROBAR_EJERCICIO_ABIERTO (NULL, NEW.EJERCICIO_CONTABLE);
  ELSE IF (UPDATING) THEN
    EXECUTE PROCEDURE COMPROBAR_EJERCICIO_ABIERTO (OLD.EJERCICIO_CONTABLE, NEW.EJERCICIO_CONTABLE);
  ELSE
    EXECUTE PROCEDURE COMPROBAR_EJERCICIO_ABIERTO (OLD.EJERCICIO_CONTABLE, NULL);
END^

SET TERM ; ^
