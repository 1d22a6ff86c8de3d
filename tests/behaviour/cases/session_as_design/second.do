write wire from_session.w
