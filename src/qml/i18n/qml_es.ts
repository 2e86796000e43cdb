<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AccountRules</name>
    <message>
        <source>The server cannot be reached: %1. Check your connection; the app tries again by itself.</source>
        <translation>No se puede contactar con el servidor: %1. Comprueba tu conexión; la app lo vuelve a intentar sola.</translation>
    </message>
    <message>
        <source>The sign-in was interrupted before the server answered. Try again.</source>
        <translation>El inicio de sesión se interrumpió antes de que respondiera el servidor. Vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>The e-mail or the password is not right. Check both and try again, or use &quot;Forgot password&quot; to set a new password.</source>
        <translation>El correo o la contraseña no son correctos. Compruébalos y vuelve a intentarlo, o usa «¿Olvidaste la contraseña?» para poner una nueva.</translation>
    </message>
    <message>
        <source>That is not an e-mail address. Check it and try again.</source>
        <translation>Eso no es una dirección de correo. Compruébala y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>This account has been switched off. Ask the studio&apos;s administrator.</source>
        <translation>Esta cuenta está desactivada. Pregunta al administrador del estudio.</translation>
    </message>
    <message>
        <source>Too many attempts from this device. Wait a few minutes and try again.</source>
        <translation>Demasiados intentos desde este dispositivo. Espera unos minutos y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>The sign-in failed (%1).</source>
        <translation>El inicio de sesión ha fallado (%1).</translation>
    </message>
    <message>
        <source>The request was interrupted. Try again.</source>
        <translation>La petición se interrumpió. Vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>No e-mail was sent (%1).</source>
        <translation>No se ha enviado ningún correo (%1).</translation>
    </message>
    <message>
        <source>Your session has ended. Sign in again, then send the e-mail.</source>
        <translation>Tu sesión ha terminado. Vuelve a iniciar sesión y luego envía el correo.</translation>
    </message>
    <message>
        <source> and </source>
        <translation> y </translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>Type %1. Spaces alone do not count.</source>
        <translation>Escribe %1. Los espacios solos no cuentan.</translation>
    </message>
</context>
<context>
    <name>AddScriptPanel</name>
    <message>
        <source>Script from Maya</source>
        <translation>Script desde Maya</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>The script&apos;s code</source>
        <translation>El código del script</translation>
    </message>
    <message>
        <source>Web page (optional)</source>
        <translation>Página web (opcional)</translation>
    </message>
    <message>
        <source>Video link (optional)</source>
        <translation>Enlace de vídeo (opcional)</translation>
    </message>
    <message>
        <source>Public: other players may run it</source>
        <translation>Público: otros jugadores pueden ejecutarlo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Add to library</source>
        <translation>Añadir a la biblioteca</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ejecutar</translation>
    </message>
    <message>
        <source>Run in Maya without saving</source>
        <translation>Ejecutar en Maya sin guardar</translation>
    </message>
</context>
<context>
    <name>AvatarEditor</name>
    <message>
        <source>Body</source>
        <translation>Cuerpo</translation>
    </message>
    <message>
        <source>Ears</source>
        <translation>Orejas</translation>
    </message>
    <message>
        <source>Hair</source>
        <translation>Pelo</translation>
    </message>
    <message>
        <source>Beard</source>
        <translation>Barba</translation>
    </message>
    <message>
        <source>Eyebrows</source>
        <translation>Cejas</translation>
    </message>
    <message>
        <source>Eyes</source>
        <translation>Ojos</translation>
    </message>
    <message>
        <source>Mouth</source>
        <translation>Boca</translation>
    </message>
    <message>
        <source>Helmet</source>
        <translation>Casco</translation>
    </message>
    <message>
        <source>Glasses</source>
        <translation>Gafas</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Máscara</translation>
    </message>
    <message>
        <source>Armour</source>
        <translation>Armadura</translation>
    </message>
    <message>
        <source>Cape</source>
        <translation>Capa</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Weapon</source>
        <translation>Arma</translation>
    </message>
    <message>
        <source>Second weapon</source>
        <translation>Segunda arma</translation>
    </message>
    <message>
        <source>Shield</source>
        <translation>Escudo</translation>
    </message>
    <message>
        <source>Bow</source>
        <translation>Arco</translation>
    </message>
    <message>
        <source>Crossbow</source>
        <translation>Ballesta</translation>
    </message>
</context>
<context>
    <name>AvatarEditorScreen</name>
    <message>
        <source>Default</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Angry</source>
        <translation>Enfadado</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>Muerto</translation>
    </message>
    <message>
        <source>Happy</source>
        <translation>Contento</translation>
    </message>
    <message>
        <source>One-handed</source>
        <translation>A una mano</translation>
    </message>
    <message>
        <source>Two-handed</source>
        <translation>A dos manos</translation>
    </message>
    <message>
        <source>Bow</source>
        <translation>Arco</translation>
    </message>
    <message>
        <source>Crossbow</source>
        <translation>Ballesta</translation>
    </message>
    <message>
        <source>‹  Back</source>
        <translation>‹  Atrás</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Your avatar</source>
        <translation>Tu avatar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Al azar</translation>
    </message>
    <message>
        <source>Expression</source>
        <translation>Expresión</translation>
    </message>
    <message>
        <source>Weapon</source>
        <translation>Arma</translation>
    </message>
    <message>
        <source>Hide ears</source>
        <translation>Ocultar las orejas</translation>
    </message>
    <message>
        <source>Crop hair</source>
        <translation>Recortar el pelo</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nada</translation>
    </message>
</context>
<context>
    <name>AvatarTurntable</name>
    <message>
        <source>Turn left</source>
        <translation>Girar a la izquierda</translation>
    </message>
    <message>
        <source>Turn right</source>
        <translation>Girar a la derecha</translation>
    </message>
</context>
<context>
    <name>ChangePasswordPanel</name>
    <message>
        <source>Change password</source>
        <translation>Cambiar la contraseña</translation>
    </message>
    <message>
        <source>Current password</source>
        <translation>Contraseña actual</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Contraseña nueva</translation>
    </message>
    <message>
        <source>Repeat the new password</source>
        <translation>Repite la contraseña nueva</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Cambiar</translation>
    </message>
</context>
<context>
    <name>ConnectPanel</name>
    <message>
        <source>Connect to Maya</source>
        <translation>Conectar con Maya</translation>
    </message>
    <message>
        <source>Start the Quorin command server in Maya and enter the address and port of that computer.</source>
        <translation>Inicia el servidor de comandos de Quorin en Maya e introduce la dirección y el puerto de ese ordenador.</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Puerto</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Conectando…</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>e.g. localhost or 192.168.1.20</source>
        <translation>p. ej. localhost o 192.168.1.20</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Desconectar</translation>
    </message>
</context>
<context>
    <name>ConnectTutorialPanel</name>
    <message>
        <source>Connect to Maya</source>
        <translation>Conectar con Maya</translation>
    </message>
    <message>
        <source>Start the Quorin command server in Maya, then enter the IP address and port it shows.</source>
        <translation>Inicia el servidor de comandos de Quorin en Maya y luego introduce la dirección IP y el puerto que muestra.</translation>
    </message>
</context>
<context>
    <name>DuelPanel</name>
    <message>
        <source>Exp</source>
        <translation>Exp</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Scripts</translation>
    </message>
    <message>
        <source>Likes</source>
        <translation>Me gusta</translation>
    </message>
    <message>
        <source>Followers</source>
        <translation>Seguidores</translation>
    </message>
    <message>
        <source>Attack</source>
        <translation>Atacar</translation>
    </message>
    <message>
        <source>Rage</source>
        <translation>Furia</translation>
    </message>
    <message>
        <source>Leave the duel</source>
        <translation>Salir del duelo</translation>
    </message>
    <message>
        <source>Getting the duel ready…</source>
        <translation>Preparando el duelo…</translation>
    </message>
</context>
<context>
    <name>ImportPanel</name>
    <message>
        <source>Import scripts</source>
        <translation>Importar scripts</translation>
    </message>
    <message>
        <source>Up one folder</source>
        <translation>Subir una carpeta</translation>
    </message>
    <message>
        <source>Maya scripts</source>
        <translation>Scripts de Maya</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Showing folders and Maya scripts (.py and .mel files). Tap a folder to open it; tick the files to add.</source>
        <translation>Se muestran carpetas y scripts de Maya (archivos .py y .mel). Toca una carpeta para abrirla; marca los archivos que quieras añadir.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Carpeta</translation>
    </message>
    <message>
        <source>No folder and no Maya script here.</source>
        <translation>Aquí no hay carpetas ni scripts de Maya.</translation>
    </message>
    <message>
        <source>Add %1 ticked</source>
        <translation>Añadir los %1 marcados</translation>
    </message>
    <message>
        <source>Add ticked</source>
        <translation>Añadir los marcados</translation>
    </message>
    <message>
        <source>Add the whole folder</source>
        <translation>Añadir toda la carpeta</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>InboxTab</name>
    <message>
        <source>Your inbox is empty. News from the Quorin team and new tools for your library will arrive here.</source>
        <translation>Tu buzón está vacío. Aquí llegarán las novedades del equipo de Quorin y herramientas nuevas para tu biblioteca.</translation>
    </message>
</context>
<context>
    <name>JobPanel</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Postularse</translation>
    </message>
    <message>
        <source>Posted %1</source>
        <translation>Publicado el %1</translation>
    </message>
</context>
<context>
    <name>JobTemplate</name>
    <message>
        <source>Delete</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Delete this job?</source>
        <translation>¿Borrar este empleo?</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conservar</translation>
    </message>
    <message>
        <source>Delete this job</source>
        <translation>Borrar este empleo</translation>
    </message>
</context>
<context>
    <name>JobsTab</name>
    <message>
        <source>Post a job</source>
        <translation>Publicar una oferta</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Post</source>
        <translation>Publicar</translation>
    </message>
    <message>
        <source>No job has been posted yet. Have work for a Maya artist? Post the first one.</source>
        <translation>Todavía no hay ofertas. ¿Tienes trabajo para un artista de Maya? Publica la primera.</translation>
    </message>
    <message>
        <source>Job title</source>
        <translation>Puesto</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Location (optional)</source>
        <translation>Lugar (opcional)</translation>
    </message>
    <message>
        <source>Rate, e.g. 400 a day (optional)</source>
        <translation>Tarifa, p. ej. 400 al día (opcional)</translation>
    </message>
    <message>
        <source>Web address to apply at</source>
        <translation>Dirección web donde postularse</translation>
    </message>
    <message>
        <source>Description (optional)</source>
        <translation>Descripción (opcional)</translation>
    </message>
</context>
<context>
    <name>JobsTutorialPanel</name>
    <message>
        <source>Jobs board</source>
        <translation>Tablón de empleo</translation>
    </message>
    <message>
        <source>Job offers for Maya artists. Tap one to read more, or post an offer of your own.</source>
        <translation>Ofertas de trabajo para artistas de Maya. Toca una para leer más o publica la tuya.</translation>
    </message>
</context>
<context>
    <name>LeaderboardRow</name>
    <message>
        <source>You</source>
        <translation>Tú</translation>
    </message>
    <message>
        <source>score</source>
        <translation>puntos</translation>
    </message>
    <message>
        <source>likes</source>
        <translation>me gusta</translation>
    </message>
    <message>
        <source>scripts</source>
        <translation>scripts</translation>
    </message>
    <message>
        <source>Place %1</source>
        <translation>Lugar %1</translation>
    </message>
</context>
<context>
    <name>LibraryPanels</name>
    <message>
        <source>Library menu</source>
        <translation>Menú de la biblioteca</translation>
    </message>
    <message>
        <source>New script</source>
        <translation>Script nuevo</translation>
    </message>
    <message>
        <source>New category</source>
        <translation>Categoría nueva</translation>
    </message>
    <message>
        <source>Delete a category</source>
        <translation>Borrar una categoría</translation>
    </message>
    <message>
        <source>Restore default scripts</source>
        <translation>Restaurar los scripts predeterminados</translation>
    </message>
    <message>
        <source>Category name</source>
        <translation>Nombre de la categoría</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Crear</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>There is no category to delete.</source>
        <translation>No hay ninguna categoría que borrar.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>Edit code</source>
        <translation>Editar el código</translation>
    </message>
    <message>
        <source>Move to…</source>
        <translation>Mover a…</translation>
    </message>
    <message>
        <source>Move to category</source>
        <translation>Mover a la categoría</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Mover</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Documentation link</source>
        <translation>Enlace a la documentación</translation>
    </message>
    <message>
        <source>Demo video link</source>
        <translation>Enlace al vídeo de demostración</translation>
    </message>
    <message>
        <source>Public: listed on your profile</source>
        <translation>Público: aparece en tu perfil</translation>
    </message>
    <message>
        <source>Documentation</source>
        <translation>Documentación</translation>
    </message>
    <message>
        <source>Watch demo</source>
        <translation>Ver la demostración</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Drop .py or .mel files, or a folder, to add them</source>
        <translation>Suelta archivos .py o .mel, o una carpeta, para añadirlos</translation>
    </message>
    <message>
        <source>Import files…</source>
        <translation>Importar archivos…</translation>
    </message>
    <message>
        <source>Restore the default scripts?</source>
        <translation>¿Restaurar los scripts predeterminados?</translation>
    </message>
    <message>
        <source>The default set is copied into your library again: its scripts come back as they were shipped, over any default script of the same name. Your own scripts stay as they are.</source>
        <translation>El conjunto predeterminado se copia de nuevo en tu biblioteca: sus scripts vuelven tal como venían, sobre cualquier script predeterminado del mismo nombre. Tus propios scripts se quedan como están.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>View and copy…</source>
        <translation>Ver y copiar…</translation>
    </message>
    <message>
        <source>Put on the quick row</source>
        <translation>Poner en la fila rápida</translation>
    </message>
</context>
<context>
    <name>LoadingCover</name>
    <message>
        <source>Loading…</source>
        <translation>Cargando…</translation>
    </message>
</context>
<context>
    <name>LogPanel</name>
    <message>
        <source>App log</source>
        <translation>Registro de la app</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Quorin</source>
        <translation>Quorin</translation>
    </message>
    <message>
        <source>Loading your library…</source>
        <translation>Cargando tu biblioteca…</translation>
    </message>
    <message>
        <source>Creating your account…</source>
        <translation>Creando tu cuenta…</translation>
    </message>
    <message>
        <source>Loading the player…</source>
        <translation>Cargando el jugador…</translation>
    </message>
</context>
<context>
    <name>MainScreen</name>
    <message>
        <source>Quorin</source>
        <translation>Quorin</translation>
    </message>
    <message>
        <source>Script library</source>
        <translation>Biblioteca de scripts</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>Categorías</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Columnas</translation>
    </message>
    <message>
        <source>Primeset</source>
        <translation>Primeset</translation>
    </message>
    <message>
        <source>Maya windows</source>
        <translation>Ventanas de Maya</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>Biblioteca</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Voz</translation>
    </message>
    <message>
        <source>Maya</source>
        <translation>Maya</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>Empleo</translation>
    </message>
    <message>
        <source>Social</source>
        <translation>Social</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>Escena</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>%1 fit here</source>
        <translation>Caben %1 aquí</translation>
    </message>
    <message>
        <source>Search all scripts (Ctrl+F)</source>
        <translation>Buscar en todos los scripts (Ctrl+F)</translation>
    </message>
    <message>
        <source>Search all scripts</source>
        <translation>Buscar en todos los scripts</translation>
    </message>
    <message>
        <source>Maya windows and your scripts</source>
        <translation>Ventanas de Maya y tus scripts</translation>
    </message>
    <message>
        <source>Run %1</source>
        <translation>Ejecutar %1</translation>
    </message>
    <message>
        <source>%1; hold to take it off the row</source>
        <translation>%1; mantén pulsado para quitarlo de la fila</translation>
    </message>
    <message>
        <source>Leaderboard</source>
        <translation>Clasificación</translation>
    </message>
</context>
<context>
    <name>MayaStatusBar</name>
    <message>
        <source>Change</source>
        <translation>Cambiar</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
</context>
<context>
    <name>MessagePanel</name>
    <message>
        <source>Delete</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>From</source>
        <translation>De</translation>
    </message>
</context>
<context>
    <name>MessagesTutorialPanel</name>
    <message>
        <source>Your inbox</source>
        <translation>Tu buzón</translation>
    </message>
    <message>
        <source>News from the Quorin team and messages about tools arrive here. Unread messages show a badge on the envelope.</source>
        <translation>Aquí llegan las novedades del equipo de Quorin y los mensajes sobre herramientas. Los mensajes sin leer muestran un aviso en el sobre.</translation>
    </message>
</context>
<context>
    <name>NewScriptTemplate</name>
    <message>
        <source>Options of </source>
        <translation>Opciones de </translation>
    </message>
</context>
<context>
    <name>PlayerProfilePanel</name>
    <message>
        <source>‹  Back</source>
        <translation>‹  Atrás</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Turn left</source>
        <translation>Girar a la izquierda</translation>
    </message>
    <message>
        <source>Turn right</source>
        <translation>Girar a la derecha</translation>
    </message>
    <message>
        <source> Likes</source>
        <translation> me gusta</translation>
    </message>
    <message>
        <source>id</source>
        <translation>id</translation>
    </message>
    <message>
        <source>Follow</source>
        <translation>Seguir</translation>
    </message>
    <message>
        <source>Unfollow</source>
        <translation>Dejar de seguir</translation>
    </message>
    <message>
        <source>Like</source>
        <translation>Me gusta</translation>
    </message>
    <message>
        <source>Duel</source>
        <translation>Duelo</translation>
    </message>
    <message>
        <source>score</source>
        <translation>puntos</translation>
    </message>
    <message>
        <source>followers</source>
        <translation>seguidores</translation>
    </message>
    <message>
        <source>scripts</source>
        <translation>scripts</translation>
    </message>
    <message>
        <source>wins</source>
        <translation>victorias</translation>
    </message>
    <message>
        <source>losses</source>
        <translation>derrotas</translation>
    </message>
    <message>
        <source>Demo reel</source>
        <translation>Videobook</translation>
    </message>
    <message>
        <source>Public scripts</source>
        <translation>Scripts públicos</translation>
    </message>
    <message>
        <source>This player shares no public script yet.</source>
        <translation>Este jugador aún no comparte ningún script público.</translation>
    </message>
    <message>
        <source>Facebook</source>
        <translation>Facebook</translation>
    </message>
    <message>
        <source>Twitter</source>
        <translation>Twitter</translation>
    </message>
    <message>
        <source>LinkedIn</source>
        <translation>LinkedIn</translation>
    </message>
    <message>
        <source>YouTube</source>
        <translation>YouTube</translation>
    </message>
    <message>
        <source>Vimeo</source>
        <translation>Vimeo</translation>
    </message>
</context>
<context>
    <name>PopupPanel</name>
    <message>
        <source>Show log</source>
        <translation>Ver el registro</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>ProfileDeleteAccount</name>
    <message>
        <source>Delete my account</source>
        <translation>Borrar mi cuenta</translation>
    </message>
    <message>
        <source>Deleting your account removes your profile, your scripts, your avatar and your inbox for good, and takes you off the leaderboard. Type your password to confirm.</source>
        <translation>Al borrar tu cuenta se eliminan para siempre tu perfil, tus scripts, tu avatar y tu buzón, y sales de la clasificación. Escribe tu contraseña para confirmarlo.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>ProfileScriptRow</name>
    <message>
        <source>Changed since you last ran it</source>
        <translation>Ha cambiado desde la última vez que lo ejecutaste</translation>
    </message>
</context>
<context>
    <name>ProfileTutorialPanel</name>
    <message>
        <source>Player profiles</source>
        <translation>Perfiles de jugadores</translation>
    </message>
    <message>
        <source>See a player&apos;s counters and public scripts; follow, like or challenge them to a duel.</source>
        <translation>Mira los contadores y los scripts públicos de un jugador; síguelo, dale me gusta o rétalo a un duelo.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>That reset link has expired. Ask for a new one.</source>
        <translation>Ese enlace de restablecimiento ha caducado. Pide uno nuevo.</translation>
    </message>
    <message>
        <source>That verification link has expired. Send a new one.</source>
        <translation>Ese enlace de verificación ha caducado. Envía uno nuevo.</translation>
    </message>
    <message>
        <source>That is not the link of a reset mail, or it was used already.</source>
        <translation>Ese no es el enlace de un correo de restablecimiento, o ya se usó.</translation>
    </message>
    <message>
        <source>That is not the link of a verification mail, or it was used already.</source>
        <translation>Ese no es el enlace de un correo de verificación, o ya se usó.</translation>
    </message>
    <message>
        <source>The new password is too short: use at least 6 characters.</source>
        <translation>La contraseña nueva es demasiado corta: usa al menos 6 caracteres.</translation>
    </message>
    <message>
        <source>The new password is too long: use at most 4,096 bytes.</source>
        <translation>La contraseña nueva es demasiado larga: usa como mucho 4096 bytes.</translation>
    </message>
    <message>
        <source>Too many attempts from this device. Wait a few minutes and try again.</source>
        <translation>Demasiados intentos desde este dispositivo. Espera unos minutos y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>The server cannot be reached. Check your connection and try again.</source>
        <translation>No se puede contactar con el servidor. Comprueba tu conexión y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>It did not work (%1).</source>
        <translation>No ha funcionado (%1).</translation>
    </message>
    <message>
        <source>That e-mail address already has an account. Sign in with it, or sign up with another address.</source>
        <translation>Esa dirección de correo ya tiene una cuenta. Inicia sesión con ella o regístrate con otra dirección.</translation>
    </message>
    <message>
        <source>The password is too short: use at least 6 characters.</source>
        <translation>La contraseña es demasiado corta: usa al menos 6 caracteres.</translation>
    </message>
    <message>
        <source>The password is too long: use at most 4,096 bytes.</source>
        <translation>La contraseña es demasiado larga: usa como mucho 4096 bytes.</translation>
    </message>
    <message>
        <source>That is not an e-mail address. Check it and try again.</source>
        <translation>Eso no es una dirección de correo. Compruébala y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>The server is too busy to create your account right now. Try again in a moment.</source>
        <translation>El servidor está demasiado ocupado para crear tu cuenta ahora mismo. Vuelve a intentarlo en un momento.</translation>
    </message>
    <message>
        <source>The server cannot be reached, so no account was created. Check your connection and try again.</source>
        <translation>No se puede contactar con el servidor, así que no se ha creado ninguna cuenta. Comprueba tu conexión y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Your account could not be created (%1). Please check the log for more detail.</source>
        <translation>No se ha podido crear tu cuenta (%1). Consulta el registro para más detalles.</translation>
    </message>
    <message>
        <source>The change was cancelled; the password is unchanged.</source>
        <translation>El cambio se ha cancelado; la contraseña no ha cambiado.</translation>
    </message>
    <message>
        <source>The current password is not right.</source>
        <translation>La contraseña actual no es correcta.</translation>
    </message>
    <message>
        <source>Your session has ended. Sign in again, then change your password.</source>
        <translation>Tu sesión ha terminado. Vuelve a iniciar sesión y después cambia tu contraseña.</translation>
    </message>
    <message>
        <source>The server cannot be reached, so the password was not changed. Check your connection and try again.</source>
        <translation>No se puede contactar con el servidor, así que la contraseña no ha cambiado. Comprueba tu conexión y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>The password could not be changed (%1).</source>
        <translation>No se ha podido cambiar la contraseña (%1).</translation>
    </message>
</context>
<context>
    <name>ReplacePanel</name>
    <message>
        <source>Replace the script?</source>
        <translation>¿Sustituir el script?</translation>
    </message>
    <message>
        <source>This category already has a script of this name. Its text and details are replaced; its run counts stay.</source>
        <translation>Esta categoría ya tiene un script con este nombre. Se sustituyen su texto y sus detalles; sus recuentos de ejecuciones se mantienen.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Sustituir</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>ResetPasswordPanel</name>
    <message>
        <source>Reset your password</source>
        <translation>Restablece tu contraseña</translation>
    </message>
    <message>
        <source>We will e-mail you a link to choose a new password.</source>
        <translation>Te enviaremos por correo un enlace para elegir una contraseña nueva.</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Send link</source>
        <translation>Enviar el enlace</translation>
    </message>
    <message>
        <source>Already have the mail? Paste its link or code here and choose a new password.</source>
        <translation>¿Ya tienes el correo? Pega aquí su enlace o su código y elige una contraseña nueva.</translation>
    </message>
    <message>
        <source>On this computer the mails are saved as files in %1</source>
        <translation>En este ordenador los correos se guardan como archivos en %1</translation>
    </message>
    <message>
        <source>Link or code from the mail</source>
        <translation>Enlace o código del correo</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Contraseña nueva</translation>
    </message>
    <message>
        <source>Set the new password</source>
        <translation>Poner la contraseña nueva</translation>
    </message>
</context>
<context>
    <name>SceneScreen</name>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>ScriptPreviewPanel</name>
    <message>
        <source>Run %1&apos;s script?</source>
        <translation>¿Ejecutar el script de %1?</translation>
    </message>
    <message>
        <source>%1 · %2 · by %3 (%4)</source>
        <translation>%1 · %2 · de %3 (%4)</translation>
    </message>
    <message>
        <source>This script changed since you last ran it.</source>
        <translation>Este script ha cambiado desde la última vez que lo ejecutaste.</translation>
    </message>
    <message>
        <source>This code reaches outside Maya (a hint, not a guarantee):</source>
        <translation>Este código llega fuera de Maya (una pista, no una garantía):</translation>
    </message>
    <message>
        <source>The script&apos;s code</source>
        <translation>El código del script</translation>
    </message>
    <message>
        <source>Always run %1&apos;s scripts without asking</source>
        <translation>Ejecutar siempre los scripts de %1 sin preguntar</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Comprobando…</translation>
    </message>
    <message>
        <source>Run this code</source>
        <translation>Ejecutar este código</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>ScriptPublicDescriptionPanel</name>
    <message>
        <source>Runs:</source>
        <translation>Ejecuciones:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>ScriptPublicOptionsPanel</name>
    <message>
        <source>Documentation</source>
        <translation>Documentación</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vídeo</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>‹  Back</source>
        <translation>‹  Atrás</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Perfil</translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation>Buzón</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>Empleo</translation>
    </message>
    <message>
        <source>Social</source>
        <translation>Social</translation>
    </message>
    <message>
        <source>Your profile</source>
        <translation>Tu perfil</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Nombre de usuario</translation>
    </message>
    <message>
        <source>Your avatar, name and links appear to other players on your profile.</source>
        <translation>Tu avatar, tu nombre y tus enlaces aparecen para otros jugadores en tu perfil.</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Scripts</translation>
    </message>
    <message>
        <source>Likes</source>
        <translation>Me gusta</translation>
    </message>
    <message>
        <source>Followers</source>
        <translation>Seguidores</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Puntos</translation>
    </message>
    <message>
        <source>User id</source>
        <translation>Id de usuario</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Copy user id</source>
        <translation>Copiar el id de usuario</translation>
    </message>
    <message>
        <source>Public profile</source>
        <translation>Perfil público</translation>
    </message>
    <message>
        <source>Title (for example Rigging TD)</source>
        <translation>Puesto (por ejemplo Rigging TD)</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>About you</source>
        <translation>Sobre ti</translation>
    </message>
    <message>
        <source>Demo reel</source>
        <translation>Videobook</translation>
    </message>
    <message>
        <source>A YouTube or Vimeo address</source>
        <translation>Una dirección de YouTube o Vimeo</translation>
    </message>
    <message>
        <source>No video site</source>
        <translation>Ningún sitio de vídeo</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Ver</translation>
    </message>
    <message>
        <source>Links</source>
        <translation>Enlaces</translation>
    </message>
    <message>
        <source>Facebook address</source>
        <translation>Dirección de Facebook</translation>
    </message>
    <message>
        <source>LinkedIn address</source>
        <translation>Dirección de LinkedIn</translation>
    </message>
    <message>
        <source>YouTube address</source>
        <translation>Dirección de YouTube</translation>
    </message>
    <message>
        <source>Vimeo address</source>
        <translation>Dirección de Vimeo</translation>
    </message>
    <message>
        <source>Twitter address</source>
        <translation>Dirección de Twitter</translation>
    </message>
    <message>
        <source>Colour theme</source>
        <translation>Tema de color</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Amarillo</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Naranja</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rojo</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Morado</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Cuenta</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Cambiar la contraseña</translation>
    </message>
    <message>
        <source>Send verification e-mail</source>
        <translation>Enviar el correo de verificación</translation>
    </message>
    <message>
        <source>Link or code from the verification mail</source>
        <translation>Enlace o código del correo de verificación</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verificar</translation>
    </message>
    <message>
        <source>On this computer the mails are saved as files in %1</source>
        <translation>En este ordenador los correos se guardan como archivos en %1</translation>
    </message>
    <message>
        <source>Show app log</source>
        <translation>Ver el registro de la app</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>Quorin keeps your Maya scripts in one library and runs them in Maya with a tap or a spoken phrase. Share your public scripts, follow other artists and climb the leaderboard.</source>
        <translation>Quorin guarda tus scripts de Maya en una biblioteca y los ejecuta en Maya con un toque o una frase hablada. Comparte tus scripts públicos, sigue a otros artistas y sube en la clasificación.</translation>
    </message>
    <message>
        <source>Sounds</source>
        <translation>Sonidos</translation>
    </message>
    <message>
        <source>Desktop notifications of new messages</source>
        <translation>Notificaciones de escritorio de mensajes nuevos</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>As the system</source>
        <translation>Como el sistema</translation>
    </message>
    <message>
        <source>Terms and conditions</source>
        <translation>Términos y condiciones</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Versión </translation>
    </message>
    <message>
        <source>Edit avatar</source>
        <translation>Editar el avatar</translation>
    </message>
    <message>
        <source>%1 is verified.</source>
        <translation>%1 está verificada.</translation>
    </message>
    <message>
        <source>%1 is not verified yet.</source>
        <translation>%1 aún no está verificada.</translation>
    </message>
    <message>
        <source>Certificate authority file, for a studio server with its own certificates (used from the next start)</source>
        <translation>Archivo de la autoridad de certificación, para un servidor de estudio con sus propios certificados (se usa desde el próximo inicio)</translation>
    </message>
    <message>
        <source>/path/to/studio-ca.pem</source>
        <translation>/ruta/a/ca-del-estudio.pem</translation>
    </message>
    <message>
        <source>Certificate authority file</source>
        <translation>Archivo de la autoridad de certificación</translation>
    </message>
    <message>
        <source>Leaderboard</source>
        <translation>Clasificación</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Social: the players you follow</source>
        <translation>Social: los jugadores que sigues</translation>
    </message>
    <message>
        <source>Show the welcome tour again</source>
        <translation>Ver otra vez el recorrido de bienvenida</translation>
    </message>
    <message>
        <source>• Connect: the Maya button at the bottom links the app to Maya&apos;s command port.</source>
        <translation>• Conectar: el botón Maya de abajo enlaza la app con el puerto de comandos de Maya.</translation>
    </message>
    <message>
        <source>• Run: tap a script&apos;s name or icon; its menu (⋮) shows its details and code.</source>
        <translation>• Ejecutar: toca el nombre o el icono de un script; su menú (⋮) muestra sus detalles y su código.</translation>
    </message>
    <message>
        <source>• Add: the + button makes a script, imports files or makes a category; Maya can send scripts too.</source>
        <translation>• Añadir: el botón + crea un script, importa archivos o crea una categoría; Maya también puede enviar scripts.</translation>
    </message>
    <message>
        <source>• Search: type in the field above the scripts to look through every category.</source>
        <translation>• Buscar: escribe en el campo sobre los scripts para buscar en todas las categorías.</translation>
    </message>
    <message>
        <source>Other players&apos; scripts</source>
        <translation>Scripts de otros jugadores</translation>
    </message>
    <message>
        <source>Your sign-in is kept in %1 on this device.</source>
        <translation>Tu inicio de sesión se guarda en %1 en este dispositivo.</translation>
    </message>
</context>
<context>
    <name>SignInPanel</name>
    <message>
        <source>Quorin</source>
        <translation>Quorin</translation>
    </message>
    <message>
        <source>Your Maya scripts, one tap away</source>
        <translation>Tus scripts de Maya, a un toque</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Remember me</source>
        <translation>Recordarme</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>¿Has olvidado la contraseña?</translation>
    </message>
    <message>
        <source>New to Quorin?</source>
        <translation>¿Nuevo en Quorin?</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Crear una cuenta</translation>
    </message>
</context>
<context>
    <name>SignUpPanel</name>
    <message>
        <source>Create your account</source>
        <translation>Crea tu cuenta</translation>
    </message>
    <message>
        <source>Keep your library in sync everywhere</source>
        <translation>Mantén tu biblioteca sincronizada en todas partes</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Nombre de usuario</translation>
    </message>
    <message>
        <source>Password (at least 6 characters)</source>
        <translation>Contraseña (al menos 6 caracteres)</translation>
    </message>
    <message>
        <source>I accept the</source>
        <translation>Acepto los</translation>
    </message>
    <message>
        <source>terms and conditions</source>
        <translation>términos y condiciones</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Crear la cuenta</translation>
    </message>
    <message>
        <source>Already have an account?</source>
        <translation>¿Ya tienes una cuenta?</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Iniciar sesión</translation>
    </message>
</context>
<context>
    <name>SocialTab</name>
    <message>
        <source>Find a player</source>
        <translation>Buscar un jugador</translation>
    </message>
    <message>
        <source>You don&apos;t follow anyone yet. Open a player from the leaderboard, or find one by name below, and tap Follow on their profile.</source>
        <translation>Todavía no sigues a nadie. Abre un jugador desde la clasificación, o busca uno por su nombre abajo, y toca Seguir en su perfil.</translation>
    </message>
    <message>
        <source>Name, or the id their profile shows</source>
        <translation>Nombre, o el id que muestra su perfil</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Buscar</translation>
    </message>
</context>
<context>
    <name>SocialTutorialPanel</name>
    <message>
        <source>Following</source>
        <translation>Siguiendo</translation>
    </message>
    <message>
        <source>The players you follow. Tap one to open their profile and public scripts.</source>
        <translation>Los jugadores que sigues. Toca uno para abrir su perfil y sus scripts públicos.</translation>
    </message>
</context>
<context>
    <name>TourDrawing</name>
    <message>
        <source>Maya :8888</source>
        <translation>Maya :8888</translation>
    </message>
</context>
<context>
    <name>TrophiesTab</name>
    <message>
        <source>Nobody is on the leaderboard yet. Running scripts, saving them and sharing public scripts earn points.</source>
        <translation>Todavía no hay nadie en la clasificación. Ejecutar scripts, guardarlos y compartir scripts públicos da puntos.</translation>
    </message>
    <message>
        <source>Only one player is on the leaderboard so far. When other artists run, save and share scripts, they appear here too.</source>
        <translation>De momento solo hay un jugador en la clasificación. Cuando otros artistas ejecuten, guarden y compartan scripts, también aparecerán aquí.</translation>
    </message>
</context>
<context>
    <name>TrophiesTutorialPanel</name>
    <message>
        <source>Leaderboard</source>
        <translation>Clasificación</translation>
    </message>
    <message>
        <source>The top players by score. Running scripts, likes and duels raise your score.</source>
        <translation>Los mejores jugadores por puntos. Ejecutar scripts, los me gusta y los duelos suben tu puntuación.</translation>
    </message>
</context>
<context>
    <name>TrustedOwners</name>
    <message>
        <source>Other players&apos; scripts show their code before they run.</source>
        <translation>Los scripts de otros jugadores muestran su código antes de ejecutarse.</translation>
    </message>
    <message>
        <source>These players&apos; scripts run without showing their code first:</source>
        <translation>Los scripts de estos jugadores se ejecutan sin mostrar antes su código:</translation>
    </message>
    <message>
        <source>Ask again</source>
        <translation>Volver a preguntar</translation>
    </message>
    <message>
        <source>Ask again before running %1&apos;s scripts</source>
        <translation>Volver a preguntar antes de ejecutar los scripts de %1</translation>
    </message>
</context>
<context>
    <name>TutorialOverlay</name>
    <message>
        <source>Got it</source>
        <translation>Entendido</translation>
    </message>
</context>
<context>
    <name>TutorialPanel</name>
    <message>
        <source>&lt;b&gt;Welcome to Quorin!&lt;/b&gt;&lt;br&gt;Your library of Maya scripts lives here. Here is a short tour.</source>
        <translation>&lt;b&gt;¡Te damos la bienvenida a Quorin!&lt;/b&gt;&lt;br&gt;Aquí vive tu biblioteca de scripts de Maya. Este es un breve recorrido.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Categories&lt;/b&gt;&lt;br&gt;The column on the left holds your script categories. Tap one to list its scripts.</source>
        <translation>&lt;b&gt;Categorías&lt;/b&gt;&lt;br&gt;La columna de la izquierda contiene las categorías de tus scripts. Toca una para ver sus scripts.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Scripts&lt;/b&gt;&lt;br&gt;Tap a script&apos;s name or icon to run it in Maya. The ⋯ button opens its menu.</source>
        <translation>&lt;b&gt;Scripts&lt;/b&gt;&lt;br&gt;Toca el nombre o el icono de un script para ejecutarlo en Maya. El botón ⋯ abre su menú.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Columns&lt;/b&gt;&lt;br&gt;The slider above the scripts sets how many columns the list uses.</source>
        <translation>&lt;b&gt;Columnas&lt;/b&gt;&lt;br&gt;El control deslizante sobre los scripts fija cuántas columnas usa la lista.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Quick buttons&lt;/b&gt;&lt;br&gt;The row at the bottom opens Maya&apos;s editors, like the Outliner or the Script Editor, in one tap.</source>
        <translation>&lt;b&gt;Botones rápidos&lt;/b&gt;&lt;br&gt;La fila de abajo abre los editores de Maya, como el Outliner o el Script Editor, con un toque.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Connect to Maya&lt;/b&gt;&lt;br&gt;Use the connect button and enter the address and port of the command server running in Maya.</source>
        <translation>&lt;b&gt;Conectar con Maya&lt;/b&gt;&lt;br&gt;Usa el botón de conectar e introduce la dirección y el puerto del servidor de comandos que se ejecuta en Maya.</translation>
    </message>
    <message>
        <source>&lt;b&gt;You&apos;re all set&lt;/b&gt;&lt;br&gt;Run scripts by voice, meet other artists and pick your colour theme in the settings.</source>
        <translation>&lt;b&gt;Todo listo&lt;/b&gt;&lt;br&gt;Ejecuta scripts con la voz, conoce a otros artistas y elige tu tema de color en los ajustes.</translation>
    </message>
    <message>
        <source>Let&apos;s go</source>
        <translation>¡Vamos!</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Skip the tour</source>
        <translation>Saltar el recorrido</translation>
    </message>
</context>
<context>
    <name>TutorialSettingsPanel</name>
    <message>
        <source>Your profile</source>
        <translation>Tu perfil</translation>
    </message>
    <message>
        <source>Fill in your profile so other artists can find you, and pick a colour theme.</source>
        <translation>Completa tu perfil para que otros artistas te encuentren y elige un tema de color.</translation>
    </message>
</context>
<context>
    <name>VictoryPanel</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>VideoPlayerTemplate</name>
    <message>
        <source>Demo reel</source>
        <translation>Videobook</translation>
    </message>
    <message>
        <source>Watch in the browser</source>
        <translation>Ver en el navegador</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>VoiceScreen</name>
    <message>
        <source>Voice commands</source>
        <translation>Comandos de voz</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Or type a script name</source>
        <translation>O escribe el nombre de un script</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ejecutar</translation>
    </message>
    <message>
        <source>Heard: “%1”</source>
        <translation>Oído: «%1»</translation>
    </message>
    <message>
        <source>Runs: %1</source>
        <translation>Ejecuta: %1</translation>
    </message>
    <message>
        <source>No script name contains it.</source>
        <translation>Ningún nombre de script lo contiene.</translation>
    </message>
    <message>
        <source>Result: %1</source>
        <translation>Resultado: %1</translation>
    </message>
    <message>
        <source>Result: waiting for Maya…</source>
        <translation>Resultado: esperando a Maya…</translation>
    </message>
</context>
<context>
    <name>quorin::Accounts</name>
    <message>
        <source>Paste the whole link from the reset mail, or its code.</source>
        <translation>Pega el enlace completo del correo de restablecimiento, o su código.</translation>
    </message>
    <message>
        <source>Type the new password.</source>
        <translation>Escribe la contraseña nueva.</translation>
    </message>
    <message>
        <source>Your password was changed. Sign in with the new one.</source>
        <translation>Tu contraseña ha cambiado. Inicia sesión con la nueva.</translation>
    </message>
    <message>
        <source>Paste the whole link from the verification mail, or its code.</source>
        <translation>Pega el enlace completo del correo de verificación, o su código.</translation>
    </message>
    <message>
        <source>Your e-mail address is verified.</source>
        <translation>Tu dirección de correo está verificada.</translation>
    </message>
    <message>
        <source>Error Message</source>
        <translation>Mensaje de error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Email or Password is null</source>
        <translation>Falta el correo o la contraseña</translation>
    </message>
    <message>
        <source>SigninAsync was canceled.
 Please check log for more detail.</source>
        <translation>Se canceló el inicio de sesión.
 Consulta el registro para más detalles.</translation>
    </message>
    <message>
        <source>SigninAsync encountered an error.
 Please check log for more detail.</source>
        <translation>El inicio de sesión ha fallado.
 Consulta el registro para más detalles.</translation>
    </message>
    <message>
        <source>Email or Pwd or Username is null</source>
        <translation>Falta el correo, la contraseña o el nombre de usuario</translation>
    </message>
    <message>
        <source>The server cannot be reached, so no account was created. Check your connection and start the app again.</source>
        <translation>No se puede contactar con el servidor, así que no se ha creado ninguna cuenta. Comprueba tu conexión y vuelve a abrir la app.</translation>
    </message>
    <message>
        <source>CreateUserAsync was canceled.
 Please check log for more detail.</source>
        <translation>Se canceló la creación de la cuenta.
 Consulta el registro para más detalles.</translation>
    </message>
    <message>
        <source>Email can&apos;t be empty</source>
        <translation>El correo no puede estar vacío</translation>
    </message>
    <message>
        <source>Password reset email sent successfully.</source>
        <translation>Correo de restablecimiento de contraseña enviado correctamente.</translation>
    </message>
    <message>
        <source>Password Error</source>
        <translation>Error de contraseña</translation>
    </message>
    <message>
        <source>Passwords do not match</source>
        <translation>Las contraseñas no coinciden</translation>
    </message>
    <message>
        <source>Type your current password.</source>
        <translation>Escribe tu contraseña actual.</translation>
    </message>
    <message>
        <source>Sign in first, then change your password.</source>
        <translation>Inicia sesión primero y luego cambia tu contraseña.</translation>
    </message>
    <message>
        <source>Password updated successfully.</source>
        <translation>Contraseña actualizada correctamente.</translation>
    </message>
    <message>
        <source>your e-mail address</source>
        <translation>tu dirección de correo</translation>
    </message>
    <message>
        <source>your password</source>
        <translation>tu contraseña</translation>
    </message>
    <message>
        <source>it has not answered since the app started</source>
        <translation>no ha respondido desde que se abrió la app</translation>
    </message>
    <message>
        <source>a password</source>
        <translation>una contraseña</translation>
    </message>
    <message>
        <source>a user name</source>
        <translation>un nombre de usuario</translation>
    </message>
    <message>
        <source>Type the e-mail address of your account; the link to set a new password goes there.</source>
        <translation>Escribe la dirección de correo de tu cuenta; allí llegará el enlace para poner una contraseña nueva.</translation>
    </message>
    <message>
        <source>The password reset e-mail was not sent.</source>
        <translation>No se ha enviado el correo para restablecer la contraseña.</translation>
    </message>
    <message>
        <source>The new password and its confirmation differ (letter case counts). Type the same new password in both fields.</source>
        <translation>La contraseña nueva y su confirmación no coinciden (las mayúsculas cuentan). Escribe la misma contraseña nueva en los dos campos.</translation>
    </message>
    <message>
        <source>Verification e-mail sent.</source>
        <translation>Correo de verificación enviado.</translation>
    </message>
    <message>
        <source>It went to %1. Open the link in it to verify the address; the settings show it as verified after your next sign-in.</source>
        <translation>Se ha enviado a %1. Abre el enlace que contiene para verificar la dirección; los ajustes la mostrarán verificada tras tu próximo inicio de sesión.</translation>
    </message>
    <message>
        <source>The verification e-mail was not sent.</source>
        <translation>No se ha enviado el correo de verificación.</translation>
    </message>
    <message>
        <source>the system keychain</source>
        <translation>el llavero del sistema</translation>
    </message>
    <message>
        <source>an encrypted file in the app&apos;s folder</source>
        <translation>un archivo cifrado en la carpeta de la app</translation>
    </message>
    <message>
        <source>this device&apos;s credential store</source>
        <translation>el almacén de credenciales de este dispositivo</translation>
    </message>
</context>
<context>
    <name>quorin::Client</name>
    <message>
        <source>Not connected to Maya: connect first to see its scene.</source>
        <translation>No hay conexión con Maya: conéctate primero para ver su escena.</translation>
    </message>
    <message>
        <source>This Maya side cannot send its scene; install the newer quorin_maya in Maya (docs/maya-plugin.md) and connect again.</source>
        <translation>Este lado de Maya no puede enviar su escena; instala el quorin_maya más reciente en Maya (docs/maya-plugin.md) y vuelve a conectar.</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Maya closed the connection</source>
        <translation>Maya cerró la conexión</translation>
    </message>
    <message>
        <source>the Maya side sent an unreadable pairing record</source>
        <translation>el lado de Maya envió un registro de emparejamiento ilegible</translation>
    </message>
    <message>
        <source>Maya sent a scene larger than the app reads</source>
        <translation>Maya envió una escena más grande de lo que la app lee</translation>
    </message>
    <message>
        <source>Maya sent an unreadable result record</source>
        <translation>Maya envió un registro de resultado ilegible</translation>
    </message>
    <message>
        <source>Enter the address of the computer that runs Maya, like 192.168.1.20, or its name.</source>
        <translation>Introduce la dirección del ordenador en el que se ejecuta Maya, como 192.168.1.20, o su nombre.</translation>
    </message>
    <message>
        <source>Enter only the address here, without &quot;:%1&quot;; the port goes in its own field.</source>
        <translation>Introduce aquí solo la dirección, sin &quot;:%1&quot;; el puerto va en su propio campo.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an address. Enter four numbers from 0 to 255 with dots between them, like 192.168.1.20, or the computer&apos;s name, like maya-pc.local.</source>
        <translation>&quot;%1&quot; no es una dirección. Introduce cuatro números del 0 al 255 separados por puntos, como 192.168.1.20, o el nombre del ordenador, como maya-pc.local.</translation>
    </message>
    <message>
        <source>Enter the port of the Quorin command server in Maya (8888 unless you chose another).</source>
        <translation>Introduce el puerto del servidor de comandos de Quorin en Maya (8888, salvo que hayas elegido otro).</translation>
    </message>
    <message>
        <source>The port must be a number from 1 to 65535; &quot;%1&quot; is not.</source>
        <translation>El puerto debe ser un número del 1 al 65535; &quot;%1&quot; no lo es.</translation>
    </message>
    <message>
        <source>Nothing answers on port %1 of %2. Start the Quorin command server in Maya (quorin_maya.start()), and check the port.</source>
        <translation>Nada responde en el puerto %1 de %2. Inicia el servidor de comandos de Quorin en Maya (quorin_maya.start()) y comprueba el puerto.</translation>
    </message>
    <message>
        <source>No computer named &quot;%1&quot; was found. Check the name, or enter its numeric address.</source>
        <translation>No se encontró ningún ordenador llamado &quot;%1&quot;. Comprueba el nombre o introduce su dirección numérica.</translation>
    </message>
    <message>
        <source>%1 did not answer within %2. Check the address, and that the computer&apos;s firewall lets port %3 through.</source>
        <translation>%1 no respondió en %2. Comprueba la dirección y que el cortafuegos del ordenador deje pasar el puerto %3.</translation>
    </message>
    <message>
        <source>%1 cannot be reached from here (%2). Check that this device and the computer are on the same network.</source>
        <translation>No se puede llegar a %1 desde aquí (%2). Comprueba que este dispositivo y el ordenador estén en la misma red.</translation>
    </message>
    <message>
        <source>Could not connect to %1: %2.</source>
        <translation>No se pudo conectar con %1: %2.</translation>
    </message>
    <message>
        <source>Maya refused this device: it was denied there. To let it in, run quorin_maya.forget_device() in Maya with this device&apos;s address and connect again.</source>
        <translation>Maya rechazó este dispositivo: allí se le denegó el acceso. Para dejarlo entrar, ejecuta quorin_maya.forget_device() en Maya con la dirección de este dispositivo y vuelve a conectar.</translation>
    </message>
    <message>
        <source>Maya refused this device: it is not paired, and Maya asks only about devices of its own computer. Run quorin_maya.allow_new_devices() in Maya and connect again.</source>
        <translation>Maya rechazó este dispositivo: no está emparejado, y Maya solo pregunta por los dispositivos de su propio ordenador. Ejecuta quorin_maya.allow_new_devices() en Maya y vuelve a conectar.</translation>
    </message>
    <message>
        <source>Maya refused this device: its pairing is not one that Maya gave. Forget this device in Maya (quorin_maya.forget_device()) and connect again to pair it anew.</source>
        <translation>Maya rechazó este dispositivo: su emparejamiento no es uno que Maya haya dado. Olvida este dispositivo en Maya (quorin_maya.forget_device()) y vuelve a conectar para emparejarlo de nuevo.</translation>
    </message>
    <message>
        <source>Maya refused this device (%1).</source>
        <translation>Maya rechazó este dispositivo (%1).</translation>
    </message>
    <message>
        <source>no reason given</source>
        <translation>sin motivo indicado</translation>
    </message>
    <message>
        <source>Connecting to %1:%2…</source>
        <translation>Conectando con %1:%2…</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>Conectado a %1</translation>
    </message>
    <message>
        <source>Connected to %1, waiting for Maya to allow this device</source>
        <translation>Conectado a %1, esperando a que Maya permita este dispositivo</translation>
    </message>
    <message>
        <source>Connected to %1, paired with Maya</source>
        <translation>Conectado a %1, emparejado con Maya</translation>
    </message>
    <message>
        <source>Connected to %1, a paired device</source>
        <translation>Conectado a %1, un dispositivo emparejado</translation>
    </message>
    <message>
        <source>Connected to %1, allowed for this connection</source>
        <translation>Conectado a %1, permitido para esta conexión</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Desconectado</translation>
    </message>
    <message>
        <source>The script</source>
        <translation>El script</translation>
    </message>
    <message>
        <source>%1 ran in Maya</source>
        <translation>%1 se ejecutó en Maya</translation>
    </message>
    <message>
        <source>%1 failed in Maya: %2</source>
        <translation>%1 falló en Maya: %2</translation>
    </message>
    <message>
        <source>Not connected to Maya</source>
        <translation>Sin conexión con Maya</translation>
    </message>
    <message>
        <source>Connected to Maya at %1</source>
        <translation>Conectado a Maya en %1</translation>
    </message>
    <message>
        <source>the script</source>
        <translation>el script</translation>
    </message>
    <message>
        <source>Not connected to Maya: %1 was not sent</source>
        <translation>Sin conexión con Maya: %1 no se envió</translation>
    </message>
    <message>
        <source>Sent %1 to Maya</source>
        <translation>%1 enviado a Maya</translation>
    </message>
</context>
<context>
    <name>quorin::DesktopNotifier</name>
    <message>
        <source>New message</source>
        <translation>Mensaje nuevo</translation>
    </message>
    <message>
        <source>A new message is in your Quorin inbox.</source>
        <translation>Tienes un mensaje nuevo en tu buzón de Quorin.</translation>
    </message>
</context>
<context>
    <name>quorin::DuelArena</name>
    <message>
        <source>Sign in to duel.</source>
        <translation>Inicia sesión para batirte en duelo.</translation>
    </message>
    <message>
        <source>You two have had all the duels that count today. Try again tomorrow.</source>
        <translation>Ya habéis tenido hoy todos los duelos que cuentan. Vuelve a intentarlo mañana.</translation>
    </message>
    <message>
        <source>This player is no longer here.</source>
        <translation>Este jugador ya no está.</translation>
    </message>
    <message>
        <source>A counter of one of you is not a whole number, so no duel can start.</source>
        <translation>Un contador de uno de los dos no es un número entero, así que no puede empezar ningún duelo.</translation>
    </message>
    <message>
        <source>The duel could not start: %1</source>
        <translation>El duelo no ha podido empezar: %1</translation>
    </message>
    <message>
        <source>This duel was not counted: %1</source>
        <translation>Este duelo no se ha contado: %1</translation>
    </message>
    <message>
        <source>Victory!</source>
        <translation>¡Victoria!</translation>
    </message>
    <message>
        <source>Defeated!</source>
        <translation>¡Derrota!</translation>
    </message>
    <message>
        <source>Gained exp: %1</source>
        <translation>Experiencia ganada: %1</translation>
    </message>
</context>
<context>
    <name>quorin::Inbox</name>
    <message>
        <source>Go!</source>
        <translation>¡Ir!</translation>
    </message>
    <message>
        <source>Get tool!</source>
        <translation>¡Obtener la herramienta!</translation>
    </message>
</context>
<context>
    <name>quorin::JobsBoard</name>
    <message>
        <source>Please fill in %1.</source>
        <translation>Rellena %1.</translation>
    </message>
    <message>
        <source>The web address to apply at must be an http or https address, e.g. https://studio.example/jobs.</source>
        <translation>La dirección web para presentar la candidatura debe ser una dirección http o https, p. ej. https://studio.example/jobs.</translation>
    </message>
    <message>
        <source>The job could not be posted: %1</source>
        <translation>No se pudo publicar la oferta: %1</translation>
    </message>
    <message>
        <source>The job could not be deleted: %1</source>
        <translation>No se ha podido borrar el empleo: %1</translation>
    </message>
</context>
<context>
    <name>quorin::Library</name>
    <message>
        <source>“%1” is the name of the maker&apos;s set. Please choose another name.</source>
        <translation>«%1» es el nombre del conjunto del creador. Elige otro nombre.</translation>
    </message>
    <message>
        <source>You have a category named “%1” already. Please choose another name.</source>
        <translation>Ya tienes una categoría llamada «%1». Elige otro nombre.</translation>
    </message>
    <message>
        <source>Quick row</source>
        <translation>Fila rápida</translation>
    </message>
    <message>
        <source>The quick row holds %1 scripts at most; take one off first.</source>
        <translation>La fila rápida admite %1 scripts como máximo; quita uno primero.</translation>
    </message>
    <message>
        <source>%1: only a file on this computer can be added</source>
        <translation>%1: solo se puede añadir un archivo de este ordenador</translation>
    </message>
    <message>
        <source>%1 holds no .py or .mel file</source>
        <translation>%1 no contiene ningún archivo .py o .mel</translation>
    </message>
    <message>
        <source>%1: %2 scripts wait to be added already; add or cancel those first</source>
        <translation>%1: ya hay %2 scripts esperando a añadirse; añádelos o cancélalos primero</translation>
    </message>
    <message>
        <source>Added to review, one after the other (%1): %2.</source>
        <translation>Añadidos para revisar, uno tras otro (%1): %2.</translation>
    </message>
    <message>
        <source>No script was added.</source>
        <translation>No se ha añadido ningún script.</translation>
    </message>
    <message>
        <source>Refused (%1):</source>
        <translation>Rechazados (%1):</translation>
    </message>
    <message>
        <source>Import scripts</source>
        <translation>Importar scripts</translation>
    </message>
    <message>
        <source>Copy a starter script</source>
        <translation>Copiar un script inicial</translation>
    </message>
    <message>
        <source>The code of “%1” cannot be read; try again once the library has reloaded.</source>
        <translation>No se puede leer el código de «%1»; vuelve a intentarlo cuando la biblioteca se haya recargado.</translation>
    </message>
    <message>
        <source>%1 · default set</source>
        <translation>%1 · conjunto predeterminado</translation>
    </message>
    <message>
        <source>Maker&apos;s set</source>
        <translation>Conjunto del creador</translation>
    </message>
    <message>
        <source>No script has “%1” in its name or its description.</source>
        <translation>Ningún script tiene «%1» en su nombre o su descripción.</translation>
    </message>
    <message>
        <source>Delete “%1”?</source>
        <translation>¿Borrar «%1»?</translation>
    </message>
    <message>
        <source>The script “%1” is removed from the category “%2” for good.</source>
        <translation>El script «%1» se quita de la categoría «%2» para siempre.</translation>
    </message>
    <message>
        <source>Script name</source>
        <translation>Nombre del script</translation>
    </message>
    <message>
        <source>Give the script a name.</source>
        <translation>Ponle un nombre al script.</translation>
    </message>
    <message>
        <source>The script has no code.</source>
        <translation>El script no tiene código.</translation>
    </message>
    <message>
        <source>Choose a category for the script (+ › New category makes one).</source>
        <translation>Elige una categoría para el script (+ › Categoría nueva crea una).</translation>
    </message>
    <message>
        <source>“%1” was not kept: %2 scripts wait to be added already. Add or cancel those, then send it again.</source>
        <translation>«%1» no se guardó: ya hay %2 scripts esperando a añadirse. Añádelos o cancélalos y luego envíalo de nuevo.</translation>
    </message>
    <message>
        <source>Script from Maya</source>
        <translation>Script desde Maya</translation>
    </message>
    <message>
        <source>New script</source>
        <translation>Script nuevo</translation>
    </message>
    <message>
        <source>%1 cannot be found.</source>
        <translation>No se encuentra %1.</translation>
    </message>
    <message>
        <source>%1 is a folder, not a script file.</source>
        <translation>%1 es una carpeta, no un archivo de script.</translation>
    </message>
    <message>
        <source>%1 is not a Maya script: only .py and .mel files can be added.</source>
        <translation>%1 no es un script de Maya: solo se pueden añadir archivos .py y .mel.</translation>
    </message>
    <message>
        <source>%1 is %2 MB; a script can be at most %3 MB.</source>
        <translation>%1 ocupa %2 MB; un script puede ocupar como mucho %3 MB.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation>No se puede leer %1: %2.</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MB, the most a script can be.</source>
        <translation>%1 ocupa más de %2 MB, lo máximo que puede ocupar un script.</translation>
    </message>
    <message>
        <source>%1 is not a text file: a script must be UTF-8 text.</source>
        <translation>%1 no es un archivo de texto: un script debe ser texto UTF-8.</translation>
    </message>
    <message>
        <source>%1 is empty.</source>
        <translation>%1 está vacío.</translation>
    </message>
    <message>
        <source>Import a script</source>
        <translation>Importar un script</translation>
    </message>
    <message>
        <source>Only a file on this computer can be added: %1</source>
        <translation>Solo se puede añadir un archivo de este ordenador: %1</translation>
    </message>
    <message>
        <source>Imported script</source>
        <translation>Script importado</translation>
    </message>
    <message>
        <source>Edit script</source>
        <translation>Editar el script</translation>
    </message>
    <message>
        <source>“%1” already has a script named “%2”.</source>
        <translation>«%1» ya tiene un script llamado «%2».</translation>
    </message>
    <message>
        <source>“%1” was not saved: %2</source>
        <translation>«%1» no se guardó: %2</translation>
    </message>
    <message>
        <source>The maker&apos;s set has no scripts yet.</source>
        <translation>El conjunto del creador aún no tiene scripts.</translation>
    </message>
    <message>
        <source>“%1” has no scripts yet. Add one with + › New script, or send one from Maya.</source>
        <translation>«%1» aún no tiene scripts. Añade uno con + › Script nuevo o envía uno desde Maya.</translation>
    </message>
    <message>
        <source>Pick a category to list its scripts</source>
        <translation>Elige una categoría para ver sus scripts</translation>
    </message>
</context>
<context>
    <name>quorin::MayaLink</name>
    <message>
        <source>Not connected to Maya at %1:%2; trying again by itself</source>
        <translation>Sin conexión con Maya en %1:%2; se vuelve a intentar sola</translation>
    </message>
    <message>
        <source>The run was not counted: %1</source>
        <translation>Esta ejecución no se ha contado: %1</translation>
    </message>
</context>
<context>
    <name>quorin::PlayersBoard</name>
    <message>
        <source>The players could not be searched: %1</source>
        <translation>No se ha podido buscar a los jugadores: %1</translation>
    </message>
    <message>
        <source>No player&apos;s name begins with “%1”.</source>
        <translation>El nombre de ningún jugador empieza por «%1».</translation>
    </message>
    <message>
        <source>One player&apos;s name begins with “%1”:</source>
        <translation>El nombre de un jugador empieza por «%1»:</translation>
    </message>
    <message>
        <source>%1 players&apos; names begin with “%2”:</source>
        <translation>Los nombres de %1 jugadores empiezan por «%2»:</translation>
    </message>
    <message>
        <source>Player not found</source>
        <translation>Jugador no encontrado</translation>
    </message>
    <message>
        <source>No player has the id “%1”.</source>
        <translation>Ningún jugador tiene el id «%1».</translation>
    </message>
    <message>
        <source>The player could not be loaded: %1</source>
        <translation>No se pudo cargar el jugador: %1</translation>
    </message>
    <message>
        <source>Delete my account</source>
        <translation>Borrar mi cuenta</translation>
    </message>
    <message>
        <source>Type your password to delete your account.</source>
        <translation>Escribe tu contraseña para borrar tu cuenta.</translation>
    </message>
    <message>
        <source>The password is not right; your account is unchanged.</source>
        <translation>La contraseña no es correcta; tu cuenta no ha cambiado.</translation>
    </message>
    <message>
        <source>Too many attempts. Try again later.</source>
        <translation>Demasiados intentos. Inténtalo de nuevo más tarde.</translation>
    </message>
    <message>
        <source>Your account could not be deleted: %1</source>
        <translation>No se pudo borrar tu cuenta: %1</translation>
    </message>
    <message>
        <source>Account deleted</source>
        <translation>Cuenta borrada</translation>
    </message>
    <message>
        <source>Your account, your scripts, your avatar and your inbox were deleted.</source>
        <translation>Se han borrado tu cuenta, tus scripts, tu avatar y tu bandeja de entrada.</translation>
    </message>
</context>
<context>
    <name>quorin::PocketSphinxRecognizer</name>
    <message>
        <source>No match</source>
        <translation>Sin coincidencias</translation>
    </message>
</context>
<context>
    <name>quorin::ProfileEditor</name>
    <message>
        <source>The demo reel</source>
        <translation>El videobook</translation>
    </message>
    <message>
        <source>The Facebook link</source>
        <translation>El enlace de Facebook</translation>
    </message>
    <message>
        <source>The LinkedIn link</source>
        <translation>El enlace de LinkedIn</translation>
    </message>
    <message>
        <source>The YouTube link</source>
        <translation>El enlace de YouTube</translation>
    </message>
    <message>
        <source>The Vimeo link</source>
        <translation>El enlace de Vimeo</translation>
    </message>
    <message>
        <source>The Twitter link</source>
        <translation>El enlace de Twitter</translation>
    </message>
    <message>
        <source>&quot;youtube&quot; or &quot;vimeo&quot;</source>
        <translation>&quot;youtube&quot; o &quot;vimeo&quot;</translation>
    </message>
    <message>
        <source>%1 is not saved: it must contain %2.</source>
        <translation>%1 no se guarda: debe contener %2.</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Perfil</translation>
    </message>
    <message>
        <source>Your profile could not be saved: %1</source>
        <translation>No se ha podido guardar tu perfil: %1</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Copiado</translation>
    </message>
</context>
<context>
    <name>quorin::RecordingCanvas</name>
    <message>
        <source>Sorry, but this device doesn&apos;t support speech recognition</source>
        <translation>Lo siento, este dispositivo no admite el reconocimiento de voz</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>Detener la grabación</translation>
    </message>
    <message>
        <source>Say something :-)</source>
        <translation>Di algo :-)</translation>
    </message>
    <message>
        <source>Start Recording</source>
        <translation>Empezar a grabar</translation>
    </message>
</context>
<context>
    <name>quorin::SceneView</name>
    <message>
        <source>The connection to Maya ended before it sent its scene.</source>
        <translation>La conexión con Maya terminó antes de que enviara su escena.</translation>
    </message>
    <message>
        <source>Open the scene view to see Maya&apos;s objects.</source>
        <translation>Abre la vista de escena para ver los objetos de Maya.</translation>
    </message>
    <message>
        <source>Asking Maya for its scene…</source>
        <translation>Pidiendo a Maya su escena…</translation>
    </message>
    <message>
        <source>Maya did not send its scene.</source>
        <translation>Maya no ha enviado su escena.</translation>
    </message>
    <message>
        <source>1 object</source>
        <translation>1 objeto</translation>
    </message>
    <message>
        <source>%1 objects</source>
        <translation>%1 objetos</translation>
    </message>
    <message>
        <source>, %1 selected</source>
        <translation>, %1 seleccionados</translation>
    </message>
    <message>
        <source> (%1 more not shown)</source>
        <translation> (%1 más sin mostrar)</translation>
    </message>
    <message>
        <source>Select 1 object</source>
        <translation>Seleccionar 1 objeto</translation>
    </message>
    <message>
        <source>Select %1 objects</source>
        <translation>Seleccionar %1 objetos</translation>
    </message>
</context>
<context>
    <name>quorin::ScriptDraft</name>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Add to library</source>
        <translation>Añadir a la biblioteca</translation>
    </message>
</context>
<context>
    <name>quorin::ScriptPreview</name>
    <message>
        <source>&apos;%1&apos; can no longer be read, so it did not run.</source>
        <translation>«%1» ya no se puede leer, así que no se ha ejecutado.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; changed after you looked at it, so it did not run. Its new code is shown now: look at it before you run it.</source>
        <translation>«%1» cambió después de que lo miraras, así que no se ha ejecutado. Ahora se muestra su código nuevo: míralo antes de ejecutarlo.</translation>
    </message>
    <message>
        <source>imports %1</source>
        <translation>importa %1</translation>
    </message>
    <message>
        <source>calls %1</source>
        <translation>llama a %1</translation>
    </message>
</context>
<context>
    <name>quorin::ServerConnection</name>
    <message>
        <source>Connected to %1</source>
        <translation>Conectado a %1</translation>
    </message>
    <message>
        <source>Reconnecting to %1…</source>
        <translation>Reconectando con %1…</translation>
    </message>
    <message>
        <source>Connecting to %1…</source>
        <translation>Conectando con %1…</translation>
    </message>
    <message>
        <source>Offline: %1. Trying again by itself; tap to try now.</source>
        <translation>Sin conexión: %1. Se vuelve a intentar sola; toca para intentarlo ahora.</translation>
    </message>
    <message>
        <source>Not done: the server cannot be reached (%1). The app reconnects by itself.</source>
        <translation>No se hizo: no se puede llegar al servidor (%1). La app se vuelve a conectar sola.</translation>
    </message>
</context>
<context>
    <name>quorin::VoiceCommands</name>
    <message>
        <source>%1 in %2</source>
        <translation>%1 en %2</translation>
    </message>
    <message>
        <source>Nothing found! Try again...</source>
        <translation>¡No se encontró nada! Inténtalo de nuevo...</translation>
    </message>
    <message>
        <source>Say something :-)</source>
        <translation>Di algo :-)</translation>
    </message>
    <message>
        <source>No results... Try again! 
 [%1]</source>
        <translation>Sin resultados... ¡Inténtalo de nuevo! 
 [%1]</translation>
    </message>
</context>
</TS>
